// The adapter's memory after every drawn frame of the determinism scripts,
// against hashes kept in frame_video_hashes.txt. The snapshots of those
// scripts look at every 40th frame only and through the scan-out; this
// looks at every frame, and at the bytes themselves, so that a faster way
// of drawing that leaves one byte different, for one frame, is caught.
//
// The table was written by tools/frame_video_hashes from a build whose
// drawing was known good. Write it again only when a change is meant to
// change what is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../tools/frame_hashes.h"

using namespace game;

namespace {

using frame_hashes::kScripts;

std::string ScriptPath(const std::string& name) {
  return std::string(FUDBAL_SOURCE_DIR) + "/tests/determinism/" + name + ".txt";
}

// The kept table: for each script, its lines "<frame> <hash>".
std::map<std::string, std::vector<std::string>> KeptTables() {
  std::map<std::string, std::vector<std::string>> tables;
  std::ifstream in(std::string(FUDBAL_SOURCE_DIR) + "/tests/scenario/frame_video_hashes.txt");
  std::string line, current;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("script ", 0) == 0) {
      current = line.substr(7);
      continue;
    }
    tables[current].push_back(line);
  }
  return tables;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class FrameVideo : public ::testing::TestWithParam<const char*> {};

TEST_P(FrameVideo, EveryFrameLeavesTheKeptBytes) {
  const std::string name = GetParam();
  const auto kept = KeptTables();
  const auto found = kept.find(name);
  ASSERT_NE(found, kept.end()) << "frame_video_hashes.txt holds nothing for " << name;
  std::string error;
  const std::vector<std::string> now = Lines(frame_hashes::PlayAndHash(ScriptPath(name), FUDBAL_DATA_DIR, error));
  EXPECT_EQ(error, "");
  const std::vector<std::string>& want = found->second;
  const auto differ = std::mismatch(now.begin(), now.end(), want.begin(), want.end());
  if (differ.first != now.end() || differ.second != want.end()) {
    ADD_FAILURE() << "first block that differs: now \"" << (differ.first != now.end() ? *differ.first : "(none)")
                  << "\", kept \"" << (differ.second != want.end() ? *differ.second : "(none)") << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(DeterminismScripts, FrameVideo, ::testing::ValuesIn(kScripts));

}  // namespace
