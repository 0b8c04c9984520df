#pragma once

// Once per frame: each side's keys or joystick (or the computer) become its move vector.
void UpdateControls();
