// The network game: two people on two machines, each running the whole
// game, in step because only their input crosses the network (lockstep.h).
// The host (--host) waits for one player, checks that both run the same
// game, measures the round trip and chooses the input delay; then both
// machines power on together. The layer sits between the usual host (the
// window, or the headless run) and the machine: it takes the person's input,
// sends it, and lets the machine run only as far as both sides' word goes.
#pragma once

#include "net/net_side.h"

#include <string>

#include "hosts/run/host_layer.h"
#include "hosts/run/run_options.h"

namespace net {

// How a network game ends besides the game's own codes (0: it ended, by a
// quit from either side or a time limit; a run-time error's number).
constexpr int kExitPeerEnded = 10;  // the other side's game stopped (its time limit, an error)
constexpr int kExitLost = 11;       // no word from the other side for 5 s, or the connection lost
constexpr int kExitRefused = 12;    // could not connect, or the other side runs another version or build
constexpr int kExitDesync = 13;     // the two games went apart

// What this game is, compared at connect: both must match.
struct Identity {
  std::string version;
  std::string build;
};

// How the usual host runs the game with a layer in between: the window's
// or the headless run's.
using HostRunner = int (*)(const run::RunOptions& options, void (*game)(), run::HostLayer* layer);

// A network game with the options' --host or --join, run by `runner`;
// returns the exit code (2 for a bad address).
int RunNetworkGame(const run::RunOptions& options, void (*game)(), const Identity& me, HostRunner runner);

}  // namespace net
