#include "kovane/git/url_rewrite.hpp"

#include "kovane/http/http_client.hpp"

namespace kovane::git {

RewrittenUrl rewriteUrl(std::string_view url, const std::vector<UrlRewrite>& rewrites) {
  RewrittenUrl rewritten{std::string(url), std::nullopt};
  std::size_t longest = 0;
  for (const UrlRewrite& rewrite : rewrites) {
    if (rewrite.push || !rewrite.prefix || rewrite.prefix->size() <= longest ||
        !url.starts_with(*rewrite.prefix))
      continue;
    longest = rewrite.prefix->size();
    rewritten.url = rewrite.base + std::string(url.substr(longest));
    rewritten.by = rewrite;
  }
  return rewritten;
}

std::string unreadableRewrites(const std::vector<UrlRewrite>& rewrites) {
  for (const UrlRewrite& rewrite : rewrites) {
    if (!rewrite.prefix)
      return http::withoutUserInfo(rewrite.key) + " in " + rewrite.origin +
             " has no value, which libgit2 cannot read: give it the URL it stands for, or remove it";
  }
  return {};
}

}  // namespace kovane::git
