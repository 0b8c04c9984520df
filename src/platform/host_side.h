// Included by every header of the platform except pc.h. Game code (each
// library outside platform/) is compiled with FUDBAL_GAME_CODE and sees the
// PC only through pc.h, so that any host can drive it: reaching past pc.h
// into the model, the scan-out, the sound or a host stops the build here.
#pragma once

#ifdef FUDBAL_GAME_CODE
#error "game code may include only platform/pc/pc.h of the platform"
#endif
