// What one wake-up of a thread costs this machine, doing nothing else: a
// loop of sleeps, its processor time over their count. Each thread of the
// window that wakes pays at least this.
//
//   cc -O2 bench/wake_floor.c -o wake_floor && taskset -c 14 ./wake_floor 11 400
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage: wake_floor MS_A_SLEEP SLEEPS\n", stderr);
    return 2;
  }
  const long ms = atol(argv[1]);
  const int count = atoi(argv[2]);
  const struct timespec sleep = {ms / 1000, (ms % 1000) * 1000000L};
  for (int i = 0; i < count; ++i) nanosleep(&sleep, NULL);
  struct timespec used;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  printf("%d wake-ups: %.1f us of processor each\n", count, (used.tv_sec * 1e9 + used.tv_nsec) / 1e3 / count);
  return 0;
}
