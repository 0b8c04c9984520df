// What the fuzz targets share: a private folder to run in, files written
// from the input, and a check that aborts, so that the fuzzer keeps the
// input that broke it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

namespace fs = std::filesystem;

inline fs::path& PrivateFolder() {
  static fs::path folder;
  return folder;
}

// Makes a fresh folder under the system's temporary one and changes to it
// for the rest of the run; it is removed when the fuzzer ends normally.
inline void EnterPrivateFolder(const char* name) {
  std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  PrivateFolder() = pattern;
  fs::current_path(PrivateFolder());
  std::atexit([] {
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(PrivateFolder(), ec);
  });
}

inline void WriteWholeFile(const std::string& name, const uint8_t* data, std::size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", name.c_str());
    std::abort();
  }
}

// The fuzzer's bytes read a field at a time; past their end, zeros and
// nothing.
class Input {
 public:
  explicit Input(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool Empty() const { return at_ >= bytes_.size(); }
  uint8_t Byte() { return Empty() ? 0 : bytes_[at_++]; }
  std::vector<uint8_t> Take(std::size_t n) {
    std::vector<uint8_t> out;
    while (out.size() < n && !Empty()) out.push_back(Byte());
    return out;
  }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t at_ = 0;
};

// A broken property: told on stderr, then abort, which the fuzzer reports
// as a crash with the input that caused it.
#define FUZZ_CHECK(condition, what)                                                                \
  do {                                                                                             \
    if (!(condition)) {                                                                            \
      std::fprintf(stderr, "%s:%d: check failed: %s: %s\n", __FILE__, __LINE__, #condition, what); \
      std::abort();                                                                                \
    }                                                                                              \
  } while (false)

}  // namespace fuzz
