#include "hosts/run/stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace run {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

void OnStop(int signal) {
  if (stopSignal == 0) stopSignal = signal;
}

}  // namespace

void CatchStopSignals() {
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &stop, nullptr);
  // Past a file-size limit, and into a pipe nobody reads, writes fail with
  // an error the run reports instead of killing it.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

int StopSignal() { return stopSignal; }

int ProcessExit(int code) {
  const int signal = stopSignal;
  if (signal == 0) return code;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  return StoppedRunCode(signal);  // if the signal is blocked
}

}  // namespace run
