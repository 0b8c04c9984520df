// What a request's path may name of the host's site, and the headers that
// go with a file, for any path and any page: only a plain file name of the
// site's own folder, never a folder, a dot-name or "..", and nothing but a
// file the site holds; headers without a line break, a policy that names
// the page's inline blocks by their hashes only.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "net/web_site.h"

namespace {

bool OneLine(std::string_view header) {
  return std::all_of(header.begin(), header.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

const net::Site& TheSite() {
  static const net::Site site =
      net::Site::Of({{"index.html", {'<', 'p', '>'}}, {"fudbal.0123456789ab.js", {'1'}}, {"fudbal-sw.js", {'2'}}});
  return site;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  if (const std::optional<std::string> name = net::SiteFileOf(path)) {
    FUZZ_CHECK(path == "/" ? *name == "index.html" : path.substr(1) == *name, "the name is the path's, as it is");
    FUZZ_CHECK(!name->empty() && name->size() <= net::kMaxSiteName && name->front() != '.', "a plain name");
    FUZZ_CHECK(name->find("..") == std::string::npos && name->find('/') == std::string::npos, "no way up or down");
    FUZZ_CHECK(std::all_of(name->begin(), name->end(),
                           [](char c) {
                             return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
                           }),
               "letters, digits, '.', '-' and '_' only");
    FUZZ_CHECK(OneLine(net::ContentTypeOf(*name)) && OneLine(net::CacheControlOf(*name)), "headers of one line");
  }
  const net::Site::File* file = TheSite().Find(path);
  FUZZ_CHECK(file == nullptr || net::SiteFileOf(path).has_value(), "only what the path names is found");
  const std::string policy = net::PolicyFor(path);
  FUZZ_CHECK(OneLine(policy), "the policy is one line whatever the page holds");
  FUZZ_CHECK(policy.rfind("default-src 'none'; script-src 'self' 'wasm-unsafe-eval'", 0) == 0, "the page's own only");
  return 0;
}
