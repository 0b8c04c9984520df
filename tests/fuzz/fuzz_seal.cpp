// The opener of sealed messages on any stream of them, as a network game
// takes them from anyone: messages sealed by the other side, delivered in
// any order, again, altered or cut, and bytes of nobody's. What opens is
// exactly what was sealed, each at most once, every late one within the
// window opens, and nothing altered or made up ever does.
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "net/seal.h"

namespace {

const net::GameKeys& Keys() {
  static const net::GameKeys keys = net::DeriveGameKeys("abcde-fghjk");
  return keys;
}

// What the opener must do, told by the messages' numbers alone.
struct Model {
  std::set<uint64_t> opened;
  bool Opens(uint64_t n) const {
    if (opened.count(n) != 0) return false;
    return opened.empty() || n > *opened.rbegin() || *opened.rbegin() - n < 64;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in(std::span<const uint8_t>(data, size));
  net::Sealer sealer(Keys(), net::Direction::ToHost);
  net::Opener opener(Keys(), net::Direction::ToHost);
  std::vector<std::vector<uint8_t>> sent, plain;
  Model model;
  while (!in.Empty()) {
    const uint8_t op = in.Byte();
    if (op % 4 == 0 || sent.empty()) {
      plain.push_back(in.Take(in.Byte() % 16));
      sent.push_back(sealer.Seal(plain.back()));
      continue;
    }
    const std::size_t k = in.Byte() % sent.size();
    if (op % 4 == 1) {
      const std::optional<std::vector<uint8_t>> got = opener.Open(sent[k]);
      FUZZ_CHECK(got.has_value() == model.Opens(k), "a message opens once, late ones within the window");
      if (got) {
        FUZZ_CHECK(*got == plain[k], "what opens is what was sealed");
        model.opened.insert(k);
      }
    } else if (op % 4 == 2) {
      std::vector<uint8_t> altered = sent[k];
      const std::size_t at = in.Byte() % (altered.size() + 1);
      if (at == altered.size()) {
        altered.pop_back();
      } else {
        altered[at] = static_cast<uint8_t>(altered[at] ^ (in.Byte() | 1));
      }
      FUZZ_CHECK(!opener.Open(altered), "nothing altered or cut opens");
    } else {
      FUZZ_CHECK(!opener.Open(in.Take(in.Byte())), "nobody's bytes never open");
    }
  }
  return 0;
}
