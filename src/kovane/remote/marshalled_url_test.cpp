#include "kovane/remote/marshalled_url.hpp"

#include <gtest/gtest.h>

namespace kovane::remote {
namespace {

TEST(ParseMarshalledUrl, AcceptsAbsoluteUrlsAndAbsolutePathsOnly) {
  struct Case {
    const char* text;
    bool ok;
    const char* hostname;
    const char* port;
    const char* requestUri;
  };
  const Case cases[] = {
      {"http://localhost:4848", true, "localhost", "4848", "/"},
      {"https://user:secret@zolt.example:8443/admin?x=1", true, "zolt.example", "8443", "/admin?x=1"},
      {"http://[::1]:4848/a%20b", true, "::1", "4848", "/a%20b"},
      {"http://host:/path", true, "host", "", "/path"},
      {"http://HTTP://x", true, "HTTP", "", "//x"},
      {"/task/42", true, "", "", "/task/42"},
      {"repo/list", false, "", "", ""},
      {"", false, "", "", ""},
      {"http://host:port", false, "", "", ""},
      {"http://exa mple.com", false, "", "", ""},
      {"http://host/%zz", false, "", "", ""},
      {":4848", false, "", "", ""},
      {"http://host/\x01", false, "", "", ""},
  };
  for (const Case& c : cases) {
    std::string error;
    auto url = ParseMarshalledUrl(c.text, error);
    ASSERT_EQ(url.has_value(), c.ok) << c.text << ": " << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(url->hostname(), c.hostname) << c.text;
    EXPECT_EQ(url->port(), c.port) << c.text;
    EXPECT_EQ(url->requestUri(), c.requestUri) << c.text;
  }
}

TEST(MarshalledUrl, TextFormLeavesUserInformationOut) {
  std::string error;
  auto url = ParseMarshalledUrl("https://user:secret@zolt.example:8443/admin?x=1", error);
  ASSERT_TRUE(url);
  EXPECT_TRUE(url->hasUser());
  EXPECT_EQ(url->user(), "user");
  EXPECT_EQ(url->password(), "secret");
  EXPECT_EQ(url->text(), "https://zolt.example:8443/admin?x=1");
  EXPECT_EQ(withoutUserInfo("http://u:p@h:1/x@y"), "http://h:1/x@y");
  EXPECT_EQ(withoutUserInfo("repo/list"), "repo/list");
}

TEST(MarshalledUrl, FromTextReadsReferencesAndLeavesTheValueOnFailure) {
  MarshalledUrl url;
  std::string error;
  ASSERT_TRUE(url.fromText("http://h:1/base/", error));
  EXPECT_FALSE(url.fromText("http://h:x/", error));
  EXPECT_EQ(url.text(), "http://h:1/base/");
  MarshalledUrl relative;
  ASSERT_TRUE(relative.fromText("repo/list?b=2&a=1&a=x+y#top", error));
  EXPECT_FALSE(relative.isAbsolute());
  EXPECT_EQ(relative.path(), "repo/list");
  EXPECT_EQ(relative.fragment(), "top");
  EXPECT_EQ(relative.queryValues()["a"], (std::vector<std::string>{"1", "x y"}));
  EXPECT_EQ(url.resolveReference(relative).text(), "http://h:1/base/repo/list?b=2&a=1&a=x+y#top");
  ASSERT_TRUE(relative.fromText("../up/./x", error));
  EXPECT_EQ(url.resolveReference(relative).text(), "http://h:1/up/x");
}

// A path that starts with "//" in a URL without a host must not read back as one.
TEST(MarshalledUrl, TextFormOfAPathStartingWithTwoSlashesKeepsItWithoutAHost) {
  MarshalledUrl base, reference;
  std::string error;
  ASSERT_TRUE(base.fromText("http://h:1/base/", error));
  ASSERT_TRUE(reference.fromText("x:/a/..//b", error));
  MarshalledUrl resolved = base.resolveReference(reference);
  EXPECT_EQ(resolved.path(), "//b");
  EXPECT_EQ(resolved.host(), "");
  std::string text = resolved.text();
  MarshalledUrl again;
  ASSERT_TRUE(again.fromText(text, error)) << text << ": " << error;
  EXPECT_EQ(again.host(), "") << text;
  EXPECT_EQ(again.path(), "//b") << text;
  EXPECT_EQ(again.text(), text);
}

}  // namespace
}  // namespace kovane::remote
