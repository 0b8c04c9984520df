/*
 * Loads a folder into memory and answers request paths from that copy, so that no request reaches
 * the disk. SiteFileOf guards both ends: Site::Read takes in only files whose names it accepts
 * unchanged, and Site::Find looks up only what it returns. Site::Of gives each file its type and
 * caching rule from its name, then builds the policy from the stored index.html, so the files must
 * be in place first.
 */
#include "net/web_site.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace net {
namespace {

namespace fs = std::filesystem;

bool NameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

// Lower case only: a name with A to F in this place is not taken for a hashed one.
bool Hex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The hashes of the blocks of one kind of inline element (<script> without
// src, <style>), as a policy's sources.
std::string InlineHashes(std::string_view html, std::string_view tag) {
  const std::string open = "<" + std::string(tag), close = "</" + std::string(tag) + ">";
  std::string sources;
  for (std::size_t at = html.find(open); at != std::string_view::npos; at = html.find(open, at + 1)) {
    const std::size_t body = html.find('>', at);
    // For "<style>a{}</style>" `at` is 0, `body` 6 and `end` 10, which leaves the three characters
    // "a{}". A tag or block that is never closed ends the search.
    const std::size_t end = body == std::string_view::npos ? body : html.find(close, body);
    if (end == std::string_view::npos) break;
    // A script with a source is loaded from a file, which the policy's 'self' covers.
    if (html.substr(at, body - at).find("src=") != std::string_view::npos) continue;
    // Browsers hash exactly what stands between the tags, so spaces and line breaks must stay in.
    const std::string_view content = html.substr(body + 1, end - body - 1);
    std::array<unsigned char, crypto_hash_sha256_BYTES> hash{};
    crypto_hash_sha256(hash.data(), reinterpret_cast<const unsigned char*>(content.data()), content.size());
    char text[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(text, sizeof text, hash.data(), hash.size(), sodium_base64_VARIANT_ORIGINAL);
    sources += " 'sha256-" + std::string(text) + "'";
  }
  return sources;
}

std::optional<std::vector<uint8_t>> ReadWhole(const fs::path& path, std::size_t most) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened has failed already and gives none; an empty file gives an
  // empty vector, which is a valid result.
  if (!in.eof() && in.fail()) return std::nullopt;
  if (bytes.size() > most) return std::nullopt;
  return bytes;
}

}  // namespace

// "/app.js" gives "app.js", while "/.env", "/a/b" and "/a%20b" give none: a leading dot, a second
// slash and a percent sign are all turned away. The result is thus a plain name within one folder.
std::optional<std::string> SiteFileOf(std::string_view path) {
  if (path == "/") return "index.html";
  if (path.size() < 2 || path.size() > kMaxSiteName + 1 || path[0] != '/' || path[1] == '.') return std::nullopt;
  const std::string_view name = path.substr(1);
  if (!std::all_of(name.begin(), name.end(), NameCharacter)) return std::nullopt;
  if (name.find("..") != std::string_view::npos) return std::nullopt;
  return std::string(name);
}

std::string_view ContentTypeOf(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/vnd.microsoft.icon"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".txt", "text/plain; charset=utf-8"},
  };
  // Endings are compared by case, so "A.PNG" gets the fallback type. The server sends "nosniff",
  // so a browser goes by this type, and a new kind of file needs its entry here.
  for (const auto& [end, type] : kTypes) {
    if (name.ends_with(end)) return type;
  }
  return "application/octet-stream";
}

// In "app.0123456789ab.js" the dots are at 3 and 16, 13 apart with 12 hex digits between, so it
// may be kept for a year: new content means a new name. "app.js" has no second dot and must be
// checked again on each use. A name without a dot fails the comparison too, before substr is
// reached.
std::string_view CacheControlOf(std::string_view name) {
  const std::size_t first = name.find('.');
  const std::size_t second = first == std::string_view::npos ? first : name.find('.', first + 1);
  const bool hashed = second == first + 13 && Hex(name.substr(first + 1, 12));
  return hashed ? "public, max-age=31536000, immutable" : "no-cache";
}

// Everything is forbidden unless listed. The inline blocks are hashed from the page itself, so
// editing them needs no change here.
std::string PolicyFor(std::string_view html) {
  return "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'" + InlineHashes(html, "script") +
         "; style-src 'self'" + InlineHashes(html, "style") +
         "; img-src 'self' blob: data:; connect-src 'self' ws: wss:; worker-src 'self'; manifest-src 'self'; "
         "media-src 'self' blob:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

std::optional<Site> Site::Read(const std::string& folder, std::string& error) {
  std::error_code ec;
  std::map<std::string, std::vector<uint8_t>> files;
  std::size_t total = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A link is not followed, wherever it points.
    if (!it->is_regular_file(ec) || it->is_symlink(ec) || SiteFileOf("/" + name) != name) continue;
    // Each file may use only what the earlier ones left, so the subtraction cannot go below zero.
    std::optional<std::vector<uint8_t>> bytes = ReadWhole(it->path(), kMaxSiteBytes - total);
    // One file too many fails the whole site rather than leaving a part of it to be served.
    if (!bytes || files.size() == kMaxSiteFiles) {
      error = folder + " holds more than a site (" + std::to_string(kMaxSiteFiles) + " files, " +
              std::to_string(kMaxSiteBytes >> 20) + " MiB) or cannot be read";
      return std::nullopt;
    }
    // Counted before the move, which empties the vector.
    total += bytes->size();
    files.emplace(name, std::move(*bytes));
  }
  if (ec || files.count("index.html") == 0) {
    error = folder + (ec ? ": " + ec.message() : " has no index.html");
    return std::nullopt;
  }
  Site site = Of(std::move(files));
  site.folder_ = folder;
  return site;
}

// Takes the map by value so that the bytes are moved, not copied, into the site.
Site Site::Of(std::map<std::string, std::vector<uint8_t>> files) {
  Site site;
  for (auto& [name, bytes] : files) {
    site.files_[name] = File{std::move(bytes), ContentTypeOf(name), CacheControlOf(name)};
  }
  if (const File* index = site.Find("/")) {
    site.policy_ = PolicyFor(std::string_view(reinterpret_cast<const char*>(index->bytes.data()), index->bytes.size()));
  } else {
    site.policy_ = PolicyFor("");
  }
  return site;
}

// The pointer leads into this site's own map and holds only while the site does; the server reads
// from it across several writes.
const Site::File* Site::Find(std::string_view path) const {
  const std::optional<std::string> name = SiteFileOf(path);
  if (!name) return nullptr;
  const auto it = files_.find(*name);
  return it == files_.end() ? nullptr : &it->second;
}

}  // namespace net
