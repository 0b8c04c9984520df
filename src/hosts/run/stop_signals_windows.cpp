#include "hosts/run/stop_signals.h"

#include <csignal>
#include <initializer_list>

// Windows has no SIGHUP and no sigaction: Ctrl+C and Ctrl+Break come as
// SIGINT and SIGBREAK, from a thread of the C library's own, and a handler
// is taken back after each signal, so that it puts itself back.
namespace run {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

void OnStop(int signal) {
  std::signal(signal, OnStop);
  if (stopSignal == 0) stopSignal = signal;
}

}  // namespace

void CatchStopSignals() {
  for (int s : {SIGINT, SIGTERM, SIGBREAK}) std::signal(s, OnStop);
}

int StopSignal() { return stopSignal; }

// No descriptor here: a wait looks at StopSignal() between short waits.
int StopDescriptor() { return -1; }

// A Windows program ends with a status, not by a signal: the shell's
// convention for a stopped program (128 + N) is that status.
int ProcessExit(int code) { return stopSignal == 0 ? code : StoppedRunCode(stopSignal); }

}  // namespace run
