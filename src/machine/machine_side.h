// Included by every header of the machine but pc.h. The game (compiled with
// FUDBAL_LAYER_GAME) sees the PC only through pc.h, so that any host can
// drive it; the math below everything sees nothing of it. Reaching past
// pc.h into the model, the scan-out or the sound stops the build here.
#pragma once

#if defined(FUDBAL_LAYER_GAME) || defined(FUDBAL_LAYER_MATH)
#error "the game sees only machine/pc/pc.h of the machine, and the math none of it"
#endif
