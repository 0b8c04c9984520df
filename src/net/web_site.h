// The page a host serves to a browser that joins it: the files of the site
// that `make web` builds, read whole when the host starts, so that a
// request can name only one of them: nothing is opened at a stranger's
// word. What a request's path names, and the headers each file goes with,
// are plain functions here (the fuzz target calls them).
#pragma once

#include "net/net_side.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// The site's file a request's path names: "/" is index.html, "/NAME" is
// NAME when NAME is a plain file name of the site's folder (letters,
// digits, '.', '-', '_', not starting with '.', at most kMaxSiteName
// characters). Anything else is nothing: no folder, no escape (no '%' is
// decoded: none of the site's names needs one), no "..", no query.
constexpr std::size_t kMaxSiteName = 100;
std::optional<std::string> SiteFileOf(std::string_view path);

// A file's Content-Type, by the end of its name.
std::string_view ContentTypeOf(std::string_view name);
// Kept for good when its name holds its content's hash (NAME.<12 hex>.EXT),
// asked again every time otherwise (index.html, the service worker, the
// manifest: they name the others).
std::string_view CacheControlOf(std::string_view name);
// The Content-Security-Policy that keeps the page to itself: its own files,
// the inline scripts and styles of `html` by their hashes, its WebAssembly,
// and WebSocket connections (to its host, or a relay).
std::string PolicyFor(std::string_view html);

// Bounds of what is read at start: the site is a handful of files.
constexpr std::size_t kMaxSiteFiles = 64;
constexpr std::size_t kMaxSiteBytes = 64u << 20;

class Site {
 public:
  struct File {
    std::vector<uint8_t> bytes;
    std::string_view type, cache;
  };
  // The regular files of `folder` with names SiteFileOf takes; links and
  // folders are left out. Nothing, with `error`, when it has no index.html,
  // holds too much, or cannot be read.
  static std::optional<Site> Read(const std::string& folder, std::string& error);
  // From files in memory (the tests' and the fuzz target's).
  static Site Of(std::map<std::string, std::vector<uint8_t>> files);

  const File* Find(std::string_view path) const;
  const std::string& Policy() const { return policy_; }
  const std::string& Folder() const { return folder_; }

 private:
  std::map<std::string, File, std::less<>> files_;
  std::string policy_, folder_;
};

}  // namespace net
