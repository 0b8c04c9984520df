// Writes tests/scenario/frame_video_hashes.txt anew: the hashes of the
// adapter's memory after every drawn frame of the determinism scripts.
//
//   frame_video_hashes <source folder> <data folder> <table file>
#include <cstdio>
#include <fstream>
#include <string>

#include "frame_hashes.h"

using namespace game;

// Holds every script's table in memory until the last run has succeeded, so a failed run exits
// with 1 and leaves an existing table file untouched.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <source folder> <data folder> <table file>\n", argv[0]);
    return 2;
  }
  const std::string source = argv[1], data = argv[2];
  std::string tables;
  for (const char* name : frame_hashes::kScripts) {
    std::string error;
    // The child changes into the data folder, not this process, so relative paths still resolve
    // for the next script.
    const std::string table = frame_hashes::PlayAndHash(source + "/tests/determinism/" + name + ".txt", data, error);
    // Tests the error, not the table: a run that draws no frame also returns an empty table.
    if (!error.empty()) {
      std::fprintf(stderr, "frame_video_hashes: %s\n", error.c_str());
      return 1;
    }
    // A run of 120 frames adds lines for frames 50, 100 and 120.
    tables += "script " + std::string(name) + "\n" + table;
  }
  std::ofstream file(argv[3], std::ios::binary);
  file << "# The adapter's memory after every drawn frame of tests/determinism: for each\n"
          "# script, per block of "
       << frame_hashes::kFramesPerBlock
       << " frames, the frame ending the block and the hash\n"
          "# of the memory after each of its frames. Written by tools/frame_video_hashes.\n"
       << tables;
  // Closing flushes the buffer, so the test below catches late write errors as well as a failed
  // open.
  file.close();
  if (!file) {
    std::fprintf(stderr, "frame_video_hashes: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
