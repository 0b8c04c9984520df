#pragma once

// The teams walk on before each half and off after it.
void WalkOn();
void WalkOff();
