#include "kovane/git/url_rewrite.hpp"

#include <gtest/gtest.h>

namespace kovane::git {
namespace {

UrlRewrite rewrite(std::string base, std::optional<std::string> prefix, bool push = false) {
  return UrlRewrite{"url." + base + (push ? ".pushinsteadof" : ".insteadof"), base, std::move(prefix), push,
                    "/home/dev/.gitconfig"};
}

TEST(UrlRewrite, TheLongestPrefixThatBeginsTheUrlIsReplacedWithItsBase) {
  struct Case {
    const char* what;
    std::vector<UrlRewrite> rewrites;
    const char* url;
    const char* reached;
    const char* by;
  };
  const Case cases[] = {
      {"none", {}, "https://git.test/org/r.git", "https://git.test/org/r.git", ""},
      {"a prefix",
       {rewrite("https://mirror.test/", "https://git.test/")},
       "https://git.test/org/r.git",
       "https://mirror.test/org/r.git",
       "https://mirror.test/"},
      {"the longest of two",
       {rewrite("https://mirror.test/", "https://git.test/"),
        rewrite("http://127.0.0.1:9/", "https://git.test/org/")},
       "https://git.test/org/r.git",
       "http://127.0.0.1:9/r.git",
       "http://127.0.0.1:9/"},
      {"letter case counts",
       {rewrite("https://mirror.test/", "https://GIT.test/")},
       "https://git.test/r.git",
       "https://git.test/r.git",
       ""},
      {"no prefix of it",
       {rewrite("https://mirror.test/", "https://git.test/org/r.git/more")},
       "https://git.test/org/r.git",
       "https://git.test/org/r.git",
       ""},
      {"pushInsteadOf is for pushes",
       {rewrite("https://mirror.test/", "https://git.test/", true)},
       "https://git.test/r.git",
       "https://git.test/r.git",
       ""},
      {"an empty prefix rewrites nothing",
       {rewrite("https://mirror.test/", "")},
       "https://git.test/r.git",
       "https://git.test/r.git",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RewrittenUrl reached = rewriteUrl(c.url, c.rewrites);
    EXPECT_EQ(reached.url, c.reached);
    EXPECT_EQ(reached.by ? reached.by->base : "", c.by);
  }
}

TEST(UrlRewrite, AKeyWithoutAValueIsNamedAsUnreadable) {
  EXPECT_EQ(unreadableRewrites({rewrite("https://mirror.test/", "https://git.test/")}), "");
  for (bool push : {false, true}) {
    SCOPED_TRACE(push ? "pushInsteadOf" : "insteadOf");
    EXPECT_EQ(unreadableRewrites({rewrite("https://mirror.test/", "https://git.test/"),
                                  rewrite("https://dev:secret@mirror.test/", std::nullopt, push)}),
              std::string("url.https://mirror.test/.") + (push ? "pushinsteadof" : "insteadof") +
                  " in /home/dev/.gitconfig has no value, which libgit2 cannot read: give it the URL it "
                  "stands for, or remove it");
  }
}

}  // namespace
}  // namespace kovane::git
