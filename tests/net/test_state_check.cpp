// The two sides' hashes, frame by frame: a difference is found at the frame
// where it first shows, whichever side is ahead.
#include <gtest/gtest.h>

#include "net/state_check.h"

namespace {

// Feeds the state hash and the book of compared hashes by hand, with no game running. Trace lines
// gather in a StateHash until Frame gives the hash; a CheckBook takes each side's hash by frame
// number and answers with a mismatch once both sides of a frame are in and differ.
TEST(StateCheck, TheHashFollowsWhatTheGameToldAndShows) {
  pc::VideoState video;
  net::StateHash a, b, c;
  a.TraceLine("{\"ev\":\"frame\"}");
  b.TraceLine("{\"ev\":\"frame\"}");
  c.TraceLine("{\"ev\":\"framf\"}");
  const uint64_t ha = a.Frame(video);
  EXPECT_EQ(ha, b.Frame(video));
  EXPECT_NE(ha, c.Frame(video));
  video.vga[12345] = 1;
  video.mode = pc::DisplayMode::Vga;
  EXPECT_NE(a.Frame(video), b.Frame(pc::VideoState{})) << "one byte of the screen";
}

TEST(StateCheck, AMismatchIsFoundWhicheverSideIsAhead) {
  for (bool ownFirst : {true, false}) {
    net::CheckBook book;
    // The moment is 220 for each frame, so the mismatch at frame 4 must carry 880.
    auto own = [&](uint64_t f, uint64_t h) { return book.Own(f, static_cast<int64_t>(f) * 220, h); };
    auto peer = [&](uint64_t f, uint64_t h) { return book.Peer(f, static_cast<int64_t>(f) * 220, h); };
    std::optional<net::Mismatch> found;
    // Stops at the first mismatch, which leaves four frames compared: three equal and the one that
    // differs.
    for (uint64_t f = 1; f <= 5 && !found; ++f) {
      const uint64_t theirs = f == 4 ? 999 : f;
      if (ownFirst) {
        found = own(f, f);
        if (!found) found = peer(f, theirs);
      } else {
        found = peer(f, theirs);
        if (!found) found = own(f, f);
      }
    }
    ASSERT_TRUE(found) << ownFirst;
    EXPECT_EQ(found->frame, 4u);
    EXPECT_EQ(found->momentMs, 880);
    EXPECT_EQ(found->own, 4u);
    EXPECT_EQ(found->peer, 999u);
    EXPECT_EQ(book.Compared(), 4u);
  }
}

TEST(StateCheck, ASideFarAheadIsComparedWhenTheOtherCatchesUp) {
  net::CheckBook book;
  // Nothing can differ while one side is alone; the 50 hashes must be kept until the other side
  // gives 7 for the last.
  for (uint64_t f = 1; f <= 50; ++f) EXPECT_FALSE(book.Peer(f, 0, f));
  for (uint64_t f = 1; f <= 49; ++f) EXPECT_FALSE(book.Own(f, 0, f));
  EXPECT_TRUE(book.Own(50, 0, 7));
}

}  // namespace
