// Included by every header of the game. The game sits on the machine's
// contract alone; nothing below it (the machine, the math) and no host sees
// the game's insides: a host runs the game through the program's entry.
#pragma once

#if defined(FUDBAL_LAYER_MACHINE) || defined(FUDBAL_LAYER_HOSTS) || defined(FUDBAL_LAYER_NET) || \
    defined(FUDBAL_LAYER_MATH)
#error "only the game and the programs see the game"
#endif
