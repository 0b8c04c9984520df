// Exec to the first picture, measured from outside: preloaded into the
// window's program, this notes how long after START_NS (nanoseconds of the
// real-time clock, set by whoever starts the run) the first
// SDL_UpdateWindowSurface returned, into /tmp/fudbal-first-picture.txt.
//
//   cc -shared -fPIC -O2 bench/first_picture_shim.c -o first_picture_shim.so -ldl
//   export START_NS=$(date +%s%N) LD_PRELOAD=$PWD/first_picture_shim.so DISPLAY=:157
//   build/fudbal --data build/data --max-ms 200; cat /tmp/fudbal-first-picture.txt
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
typedef struct SDL_Window SDL_Window;
static int done;
static void note(void) {
  if (done++) return;
  struct timespec t; clock_gettime(CLOCK_REALTIME, &t);
  const char* s = getenv("START_NS");
  FILE* f = fopen("/tmp/fudbal-first-picture.txt", "w");
  if (f && s) { fprintf(f, "%.2f\n", (t.tv_sec * 1e9 + t.tv_nsec - atof(s)) / 1e6); fclose(f); }
}
int SDL_UpdateWindowSurface(SDL_Window* w) {
  static int (*real)(SDL_Window*); if (!real) real = dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
  int r = real(w); note(); return r;
}
