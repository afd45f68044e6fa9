#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovane::git {

// One url.<base>.insteadOf (or pushInsteadOf) of git's configuration.
struct UrlRewrite {
  // As libgit2 names it: "url.https://mirror.test/.insteadof".
  std::string key{};
  // What replaces the prefix: "https://mirror.test/".
  std::string base{};
  // The prefix it stands for; nullopt for a key written without "=".
  std::optional<std::string> prefix{};
  bool push = false;
  // The file that sets it, for messages.
  std::string origin{};
};

struct RewrittenUrl {
  std::string url{};
  // The rewrite that made it, if one did.
  std::optional<UrlRewrite> by{};
};

// The URL a clone or fetch of `url` reaches, as libgit2 rewrites it: of the
// insteadOf prefixes that begin it (letter case counts), the longest is
// replaced with its base.
RewrittenUrl rewriteUrl(std::string_view url, const std::vector<UrlRewrite>& rewrites);

// Why libgit2 1.5 cannot take these rewrites, or the empty text: it reads
// every insteadOf and pushInsteadOf as a text, and a key without a value ends
// the process (a null pointer) at the first clone or fetch, whatever the URL.
std::string unreadableRewrites(const std::vector<UrlRewrite>& rewrites);

}  // namespace kovane::git
