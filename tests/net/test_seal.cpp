// The game's code and what it keys: only a message sealed with the game's
// key, going the way it says, opens, and each opens once.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "net/game_code.h"
#include "net/seal.h"

namespace {

using net::Direction;

// Drives the game code reader, the key derivation, the seal and the datagram tag through their
// public calls, with no network between them. A message goes in as bytes, a Sealer turns it into
// one longer vector, and an Opener gives the bytes back or nothing. Each Opener keeps its own
// record of what it has opened, so the order of calls matters: a case that expects a refusal for
// one reason needs an Opener that has no other reason to refuse.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Derived on the first call and then shared, so that the tests compare against one set of keys.
const net::GameKeys& Keys() {
  static const net::GameKeys keys = net::DeriveGameKeys("abcde-fghjk");
  return keys;
}

TEST(GameCode, ANewCodeIsTenCharactersOfTheAlphabetThatReadBack) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string code = net::MakeGameCode();
    // Ten characters and the dash after the fifth make 11. A wrong length ends the test here,
    // before code[5] is read.
    ASSERT_EQ(code.size(), 11u) << code;
    EXPECT_EQ(code[5], '-');
    EXPECT_EQ(net::ReadGameCode(code), code);
    seen.insert(code);
  }
  EXPECT_EQ(seen.size(), 50u) << "drawn at random";
}

// Capitals, spaces and a missing dash are folded into one spelling, but an underscore is not taken
// for a dash. The rows ending in 1 and o have the right length, so it is the character that gets
// them refused.
TEST(GameCode, ACodeAsTypedHasOneSpelling) {
  const struct {
    const char* typed;
    const char* reads;  // nullptr: not a code
  } cases[] = {
      {"abcde-fghjk", "abcde-fghjk"},   {"ABCDEFGHJK", "abcde-fghjk"},
      {"abc de fgh jk", "abcde-fghjk"}, {"abcde-fghj", nullptr},
      {"abcde-fghjkm", nullptr},        {"abcde-fghj1", nullptr},
      {"abcde-fghjo", nullptr},         {"", nullptr},
      {"abcde_fghjk", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> read = net::ReadGameCode(c.typed);
    if (c.reads == nullptr) {
      EXPECT_FALSE(read) << c.typed;
    } else {
      EXPECT_EQ(read, std::string(c.reads)) << c.typed;
    }
  }
}

TEST(Seal, TheSameCodeGivesTheSameKeysAndAnotherCodeOthers) {
  const net::GameKeys again = net::DeriveGameKeys("abcde-fghjk");
  // Differs from the first code in its last letter alone, and still both keys must change.
  const net::GameKeys other = net::DeriveGameKeys("abcde-fghjm");
  EXPECT_EQ(again.message, Keys().message);
  EXPECT_EQ(again.datagram, Keys().datagram);
  EXPECT_NE(other.message, Keys().message);
  EXPECT_NE(other.datagram, Keys().datagram);
  EXPECT_NE(Keys().message, Keys().datagram);
}

TEST(Seal, OnlyAnUntouchedMessageGoingItsOwnWayOpensAndOnlyOnce) {
  net::Sealer guest(Keys(), Direction::ToHost);
  const std::vector<uint8_t> sealed = guest.Seal(Bytes("input"));
  EXPECT_EQ(sealed.size(), net::kSealOverhead + 5);
  EXPECT_EQ(std::string(sealed.begin() + net::kSealOverhead, sealed.end()).find("input"), std::string::npos)
      << "private";

  net::Opener host(Keys(), Direction::ToHost);
  EXPECT_EQ(host.Open(sealed), Bytes("input"));
  EXPECT_FALSE(host.Open(sealed)) << "a replay";

  // The host above has opened the message already and would refuse any copy as a replay, which
  // would hide whether the alteration was noticed.
  net::Opener fresh(Keys(), Direction::ToHost);
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    std::vector<uint8_t> altered = sealed;
    // Flips one bit in each byte in turn, the overhead as well as the text.
    altered[i] ^= 0x20;
    EXPECT_FALSE(fresh.Open(altered)) << "byte " << i << " altered";
  }
  EXPECT_FALSE(fresh.Open(std::vector<uint8_t>(sealed.begin(), sealed.end() - 1))) << "cut short";
  EXPECT_FALSE(net::Opener(Keys(), Direction::FromHost).Open(sealed)) << "sent back the other way";
  EXPECT_FALSE(net::Opener(Keys(), Direction::ToHost, 1).Open(sealed)) << "moved to another stream";
  EXPECT_FALSE(net::Opener(net::DeriveGameKeys("abcde-fghjm"), Direction::ToHost).Open(sealed)) << "another code";
  EXPECT_EQ(fresh.Open(sealed), Bytes("input")) << "none of the failures marked it";
}

TEST(Seal, LateMessagesOpenOnceWithinTheWindowAndAnotherSenderNever) {
  net::Sealer guest(Keys(), Direction::ToHost);
  std::vector<std::vector<uint8_t>> sent;
  for (int i = 0; i < 100; ++i) sent.push_back(guest.Seal(Bytes(std::to_string(i))));
  net::Opener host(Keys(), Direction::ToHost);
  ASSERT_TRUE(host.Open(sent[0]));
  ASSERT_TRUE(host.Open(sent[99]));
  // With 99 the newest, the last 64 are 36 to 99, so 35 is the first one too old and 36 the oldest
  // still taken.
  EXPECT_FALSE(host.Open(sent[35])) << "older than the last 64";
  EXPECT_EQ(host.Open(sent[36]), Bytes("36")) << "late, within the window";
  EXPECT_FALSE(host.Open(sent[36])) << "and once";
  EXPECT_EQ(host.Open(sent[98]), Bytes("98"));
  net::Sealer stranger(Keys(), Direction::ToHost);
  // Takes the stranger's count well past 99, so that its next message cannot be refused merely for
  // being old.
  for (int i = 0; i < 200; ++i) stranger.Seal(Bytes("x"));
  EXPECT_FALSE(host.Open(stranger.Seal(Bytes("x")))) << "another sender's numbers on this connection";
}

TEST(Seal, TheDatagramTagIsKeyedAndCoversEveryByteInAnyPieces) {
  const auto tag = [](const std::array<uint8_t, 32>& key, const std::vector<std::string>& pieces) {
    net::DatagramTag t(key);
    for (const std::string& p : pieces) t.Add(p.data(), p.size());
    return t.Value();
  };
  const uint32_t whole = tag(Keys().datagram, {"header+commands"});
  // The same 15 bytes cut into 6, 1 and 8: where the pieces end must not enter the tag.
  EXPECT_EQ(tag(Keys().datagram, {"header", "+", "commands"}), whole);
  EXPECT_NE(tag(Keys().datagram, {"header+command!"}), whole);
  EXPECT_NE(tag(Keys().message, {"header+commands"}), whole);
}

}  // namespace
