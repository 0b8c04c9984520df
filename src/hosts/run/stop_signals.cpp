#include "hosts/run/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace run {
namespace {

volatile std::sig_atomic_t stopSignal = 0;
// The two ends of the pipe a stop writes into.
int stopRead = -1;
int stopWrite = -1;

void OnStop(int signal) {
  if (stopSignal != 0) return;
  stopSignal = signal;
  const char byte = 1;
  // A full pipe is readable already.
  [[maybe_unused]] const ssize_t written = stopWrite >= 0 ? ::write(stopWrite, &byte, 1) : 0;
}

// Both ends kept from programs the run starts, and a write that never blocks.
bool MakeStopPipe() {
  int ends[2];
  if (::pipe(ends) != 0) return false;
  for (int fd : ends) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  stopRead = ends[0];
  stopWrite = ends[1];
  return true;
}

}  // namespace

void CatchStopSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  MakeStopPipe();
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

int StopDescriptor() { return stopRead; }

int ProcessExit(int code) {
  const int signal = stopSignal;
  if (signal == 0) return code;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  return StoppedRunCode(signal);  // if the signal is blocked
}

}  // namespace run
