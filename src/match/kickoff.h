#pragma once

#include <cstdint>

// Everyone and the ball to a kickoff; stepBack is the side that does not kick off.
void PlaceForKickoff(int16_t stepBack);
