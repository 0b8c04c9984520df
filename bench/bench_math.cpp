// The game's own transcendental functions and decimal text against the C
// library's: one call each over arguments of the ranges the game uses (the
// free-kick wall's tangent and angles, the damping tables' exponents), and
// the trace's numbers written both ways.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "math/decimal.h"
#include "math/exact.h"

namespace {

std::vector<double> Arguments(double lo, double hi) {
  std::vector<double> out;
  for (int i = 0; i < 1024; ++i) out.push_back(lo + (hi - lo) * (i + 0.5) / 1024);
  return out;
}

void Run(benchmark::State& state, double (*f)(double), double lo, double hi) {
  const std::vector<double> args = Arguments(lo, hi);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(args[i]));
    i = (i + 1) % args.size();
  }
}

double LibcAtan(double x) { return std::atan(x); }
double LibcSin(double x) { return std::sin(x); }
double LibcCos(double x) { return std::cos(x); }
double LibcExp(double x) { return std::exp(x); }
double LibcLog(double x) { return std::log(x); }

BENCHMARK_CAPTURE(Run, exact_atan, exact::Atan, -3, 3);
BENCHMARK_CAPTURE(Run, libc_atan, LibcAtan, -3, 3);
BENCHMARK_CAPTURE(Run, exact_sin, exact::Sin, -1.6, 1.6);
BENCHMARK_CAPTURE(Run, libc_sin, LibcSin, -1.6, 1.6);
// The speaker's band-limited step takes the sine of angles up to 43.
BENCHMARK_CAPTURE(Run, exact_sin_wide, exact::Sin, -43, 43);
BENCHMARK_CAPTURE(Run, libc_sin_wide, LibcSin, -43, 43);
BENCHMARK_CAPTURE(Run, exact_cos, exact::Cos, -1.6, 1.6);
BENCHMARK_CAPTURE(Run, libc_cos, LibcCos, -1.6, 1.6);
BENCHMARK_CAPTURE(Run, exact_exp, exact::Exp, -0.23, 0);
BENCHMARK_CAPTURE(Run, libc_exp, LibcExp, -0.23, 0);
BENCHMARK_CAPTURE(Run, exact_log, exact::Log, 0.5, 2);
BENCHMARK_CAPTURE(Run, libc_log, LibcLog, 0.5, 2);

// Trace-like numbers: positions with a few decimals and long fractions,
// appended to a line.
void Write(benchmark::State& state, void (*append)(std::string&, double)) {
  const std::vector<double> args = Arguments(-45, 45);
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    append(out, args[i]);
    benchmark::DoNotOptimize(out.data());
    i = (i + 1) % args.size();
  }
}

void AppendToChars(std::string& out, double v) {
  char buffer[32];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

BENCHMARK_CAPTURE(Write, shortest, decimal::AppendShortest);
BENCHMARK_CAPTURE(Write, to_chars, AppendToChars);

}  // namespace

BENCHMARK_MAIN();
