// Prints, for each exact function and sweep, how many arguments it took and
// a hash of the bits of every result, and the same for the decimal texts
// written and read: built natively and for WebAssembly, the two printouts
// must be the same (tests/math/wasm/same_bits.sh).
#include <cstdint>
#include <cstdio>

#include "math/bits.h"
#include "math/decimal.h"
#include "math/exact.h"
#include "math/sweeps.h"

namespace {

struct Function {
  const char* name;
  double (*f)(double);
  std::vector<sweeps::Sweep> sweeps;
};

// FNV-1a, a byte at a time.
struct Hash {
  uint64_t h = 0xcbf29ce484222325u;
  void Add(uint64_t bits) {
    for (int i = 0; i < 8; ++i) h = (h ^ ((bits >> (8 * i)) & 0xFF)) * 0x100000001b3u;
  }
  void Add(const std::string& text) {
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  }
};

void Print(const char* what, const std::string& sweep, std::size_t n, const Hash& hash) {
  std::printf("%s %s: %zu arguments, results hash %016llx\n", what, sweep.c_str(), n,
              static_cast<unsigned long long>(hash.h));
}

}  // namespace

int main() {
  const Function functions[] = {
      {"atan", exact::Atan, sweeps::ForAtan()}, {"sin", exact::Sin, sweeps::ForSinCos()},
      {"cos", exact::Cos, sweeps::ForSinCos()}, {"exp", exact::Exp, sweeps::ForExp()},
      {"log", exact::Log, sweeps::ForLog()},
  };
  for (const Function& fn : functions)
    for (const sweeps::Sweep& s : fn.sweeps) {
      Hash hash;
      for (const double x : s.args) hash.Add(exact::BitsOf(fn.f(x)));
      Print(fn.name, s.name, s.args.size(), hash);
    }
  for (const sweeps::Sweep& s : sweeps::ForShortest()) {
    Hash hash;
    for (const double x : s.args) hash.Add(decimal::Shortest(x));
    Print("shortest", s.name, s.args.size(), hash);
  }
  const std::vector<std::string> texts = sweeps::DecimalTexts(200000);
  Hash hash;
  for (const std::string& t : texts) {
    double v = -42;
    hash.Add(decimal::Parse(t, v) ? exact::BitsOf(v) : 1);
  }
  Print("parse", "random texts", texts.size(), hash);
}
