// Included by every header of the network. The network wraps a host's run
// (it sits between the host's input and the recorder), so only the programs
// that choose a network game see it: no host, game or machine file does.
#pragma once

#if defined(FUDBAL_LAYER_GAME) || defined(FUDBAL_LAYER_MACHINE) || defined(FUDBAL_LAYER_HOSTS) || \
    defined(FUDBAL_LAYER_MATH)
#error "only the programs see the network"
#endif
