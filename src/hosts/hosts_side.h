// Included by every header of the hosts. The hosts present a machine: the
// game and the machine below them never see one, so that the same game
// runs under every host and a host can be swapped without touching either.
#pragma once

#if defined(FUDBAL_LAYER_GAME) || defined(FUDBAL_LAYER_MACHINE) || defined(FUDBAL_LAYER_MATH)
#error "only the hosts, the network and the programs see the hosts"
#endif
