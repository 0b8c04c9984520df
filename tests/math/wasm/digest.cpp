// Prints, for each exact function and sweep, how many arguments it took and
// a hash of the bits of every result: built natively and for WebAssembly,
// the two printouts must be the same (tests/math/wasm/same_bits.sh).
#include <cstdint>
#include <cstdio>

#include "math/bits.h"
#include "math/exact.h"
#include "math/sweeps.h"

namespace {

struct Function {
  const char* name;
  double (*f)(double);
  std::vector<sweeps::Sweep> sweeps;
};

// FNV-1a over the results' bits.
uint64_t Hash(double (*f)(double), const std::vector<double>& args) {
  uint64_t h = 0xcbf29ce484222325u;
  for (const double x : args) {
    const uint64_t bits = exact::BitsOf(f(x));
    for (int i = 0; i < 8; ++i) h = (h ^ ((bits >> (8 * i)) & 0xFF)) * 0x100000001b3u;
  }
  return h;
}

}  // namespace

int main() {
  const Function functions[] = {
      {"atan", exact::Atan, sweeps::ForAtan()}, {"sin", exact::Sin, sweeps::ForSinCos()},
      {"cos", exact::Cos, sweeps::ForSinCos()}, {"exp", exact::Exp, sweeps::ForExp()},
      {"log", exact::Log, sweeps::ForLog()},
  };
  for (const Function& fn : functions)
    for (const sweeps::Sweep& s : fn.sweeps)
      std::printf("%s %s: %zu arguments, results hash %016llx\n", fn.name, s.name.c_str(), s.args.size(),
                  static_cast<unsigned long long>(Hash(fn.f, s.args)));
}
