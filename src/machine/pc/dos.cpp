// DOS file services over the current directory of the host: find first /
// next, open, read, close, with DOS error numbers.
//
// The host directory is seen as DOS would hold it: only names that fit 8.3
// (letters, digits and the few signs DOS allows) are there, in capitals; a
// name starting with "." is a hidden file whose DOS name is the rest.
// Names are compared in the 11-character form DOS uses ("NAME    EXT"), so
// case does not matter and over-long parts are cut as DOS cuts them.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "machine/pc/machine_state.h"

namespace pc {
namespace detail {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04, kAttrArchive = 0x20;

using FcbName = std::array<char, 11>;

struct DosEntry {
  std::string dosName;
  std::string hostName;
  FcbName fcb;
  uint8_t attributes;
  uint32_t size;
};

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool DosNameCharacter(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x80) return false;  // a host name in UTF-8 has no DOS spelling
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool IsDosName(std::string_view s) {
  const std::size_t dot = s.find('.');
  const std::string_view base = s.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  return std::all_of(base.begin(), base.end(), DosNameCharacter) &&
         std::all_of(ext.begin(), ext.end(), DosNameCharacter);
}

// "*.TER" -> "????????TER", "a.b" -> "A       B  ". A "*" fills the rest of
// its part with "?"; whatever follows it in that part is ignored.
FcbName ToFcb(std::string_view s) {
  FcbName f;
  f.fill(' ');
  std::size_t pos = 0;
  auto part = [&](std::size_t from, std::size_t to) {
    std::size_t i = from;
    while (pos < s.size() && s[pos] != '.') {
      const char c = s[pos++];
      if (c == '*') {
        while (i < to) f[i++] = '?';
      } else if (i < to) {
        f[i++] = Upper(c);
      }
    }
  };
  part(0, 8);
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    part(8, 11);
  }
  return f;
}

bool FcbMatches(const FcbName& pattern, const FcbName& name) {
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    if (pattern[k] != '?' && pattern[k] != name[k]) return false;
  }
  return true;
}

bool HasDirectoryPart(std::string_view s) { return s.find_first_of("/\\:") != std::string_view::npos; }

std::vector<DosEntry> ListDirectory() {
  std::vector<DosEntry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string host = it->path().filename().string();
    const bool hidden = !host.empty() && host[0] == '.';
    const std::string visible = hidden ? host.substr(1) : host;
    if (!IsDosName(visible)) continue;
    std::error_code sec;
    const fs::file_status st = it->status(sec);
    if (sec) continue;
    uint8_t attributes = 0;
    uint32_t size = 0;
    if (fs::is_directory(st)) {
      attributes = kAttrDirectory;
    } else if (fs::is_regular_file(st)) {
      attributes = kAttrArchive;
      const auto bytes = it->file_size(sec);
      size = sec ? 0 : static_cast<uint32_t>(std::min<std::uintmax_t>(bytes, UINT32_MAX));
    } else {
      continue;  // devices, sockets and the like are no files to DOS
    }
    if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) attributes |= kAttrReadOnly;
    if (hidden) attributes |= kAttrHidden;
    std::string dos = visible;
    std::transform(dos.begin(), dos.end(), dos.begin(), Upper);
    entries.push_back({dos, host, ToFcb(dos), attributes, size});
  }
  // Host names that differ only in case (or by the hidden dot) are one DOS
  // name, which DOS holds once: the visible file first, then in host order.
  auto hidden = [](const DosEntry& e) { return (e.attributes & kAttrHidden) != 0; };
  std::sort(entries.begin(), entries.end(), [&](const DosEntry& a, const DosEntry& b) {
    if (a.dosName != b.dosName) return a.dosName < b.dosName;
    if (hidden(a) != hidden(b)) return !hidden(a);
    return a.hostName < b.hostName;
  });
  auto same = [](const DosEntry& a, const DosEntry& b) { return a.dosName == b.dosName; };
  entries.erase(std::unique(entries.begin(), entries.end(), same), entries.end());
  return entries;
}

// DOS shows hidden and system files and directories only when the search
// asks for them; read-only and archive files always match.
bool AttributesAllowed(uint8_t entry, uint8_t search) {
  return (entry & (kAttrHidden | kAttrSystem | kAttrDirectory) & ~search) == 0;
}

uint16_t Continue(SearchRec& rec) {
  if (rec.pattern.empty()) return kDosNoMoreFiles;
  const FcbName pattern = ToFcb(rec.pattern);
  std::size_t seen = 0;
  for (const DosEntry& e : ListDirectory()) {
    if (!FcbMatches(pattern, e.fcb) || !AttributesAllowed(e.attributes, rec.searchAttributes)) continue;
    if (seen++ < rec.nextIndex) continue;
    rec.name = e.dosName;
    rec.attributes = e.attributes;
    rec.size = e.size;
    ++rec.nextIndex;
    return kDosOk;
  }
  return kDosNoMoreFiles;
}

std::FILE** Slot(uint16_t handle) {
  if (handle < kFirstFileHandle || handle >= kFirstFileHandle + kFileHandles) return nullptr;
  std::FILE*& f = machine.files[handle - kFirstFileHandle];
  return f ? &f : nullptr;
}

}  // namespace

void CloseFiles() {
  for (std::FILE*& f : machine.files) {
    if (f) std::fclose(f);
    f = nullptr;
  }
}

}  // namespace detail

using detail::machine;

uint16_t FindFirst(std::string_view pattern, uint8_t attributes, SearchRec& rec) {
  rec.pattern.clear();
  rec.nextIndex = 0;
  rec.searchAttributes = attributes;
  if (detail::HasDirectoryPart(pattern)) return kDosPathNotFound;
  rec.pattern = std::string(pattern);
  return detail::Continue(rec);
}

uint16_t FindNext(SearchRec& rec) { return detail::Continue(rec); }

uint16_t OpenFile(std::string_view name, uint16_t& handle) {
  handle = 0;
  if (detail::HasDirectoryPart(name)) return kDosPathNotFound;
  if (name.empty() || name.find_first_of("*?") != std::string_view::npos) return kDosFileNotFound;
  const detail::FcbName wanted = detail::ToFcb(name);
  const std::vector<detail::DosEntry> entries = detail::ListDirectory();
  auto found = std::find_if(entries.begin(), entries.end(), [&](const detail::DosEntry& e) { return e.fcb == wanted; });
  if (found == entries.end()) return kDosFileNotFound;
  if (found->attributes & kAttrDirectory) return kDosAccessDenied;
  auto freeSlot = std::find(machine.files.begin(), machine.files.end(), nullptr);
  if (freeSlot == machine.files.end()) return kDosTooManyOpenFiles;
  std::FILE* f = std::fopen(found->hostName.c_str(), "rb");
  if (!f) return errno == ENOENT ? kDosFileNotFound : kDosAccessDenied;
  *freeSlot = f;
  handle = static_cast<uint16_t>(detail::kFirstFileHandle + (freeSlot - machine.files.begin()));
  return kDosOk;
}

uint16_t ReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t& bytesRead) {
  bytesRead = 0;
  std::FILE** f = detail::Slot(handle);
  if (!f) return kDosInvalidHandle;
  if (count == 0) return kDosOk;
  if (!buffer) return kDosAccessDenied;
  const std::size_t n = std::fread(buffer, 1, count, *f);
  if (n < count && std::ferror(*f)) {
    std::clearerr(*f);
    return kDosReadFault;
  }
  bytesRead = static_cast<uint16_t>(n);
  return kDosOk;
}

uint16_t CloseFile(uint16_t handle) {
  std::FILE** f = detail::Slot(handle);
  if (!f) return kDosInvalidHandle;
  std::fclose(*f);
  *f = nullptr;
  return kDosOk;
}

}  // namespace pc
