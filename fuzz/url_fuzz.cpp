// URL marshalling and the user:password split: any text parses or is refused
// without a crash; a parsed URL's text form parses back to the same text;
// messages never carry the user information; a valid token splits into a user
// and a password that join back to it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/remote/auth.hpp"
#include "kovane/remote/marshalled_url.hpp"
#include "support/test_context.hpp"

namespace {

using kovane::remote::MarshalledUrl;

using Parse = std::optional<MarshalledUrl> (*)(std::string_view, std::string&);

// `parse` is the rule the URL was read by: request rules keep a "#" in the query.
void checkTextForm(const MarshalledUrl& url, Parse parse) {
  std::string text = url.text();
  std::string error;
  auto again = parse(text, error);
  kovane::fuzz::check(again.has_value(), "a URL's text form parses", text + "\n" + error);
  kovane::fuzz::check(again->text() == text, "a URL's text form is stable", text + "\n" + again->text());
  (void)url.requestUri();
  (void)url.escapedPath();
  (void)url.hostname();
  (void)url.port();
  (void)url.queryValues();
}

void checkWithoutUserInfo(std::string_view text) {
  std::string error;
  auto url = kovane::remote::ParseMarshalledUrl(text, error);
  if (!url || !url->hasUser() || url->password().empty()) return;
  std::string shown = kovane::remote::withoutUserInfo(text);
  std::string parsedError;
  auto parsedShown = kovane::remote::ParseMarshalledUrl(shown, parsedError);
  kovane::fuzz::check(!parsedShown || !parsedShown->hasUser(),
                      "a URL shown in messages has no user information", std::string(text) + "\n" + shown);
}

void checkAuthToken(const std::string& token) {
  if (!kovane::remote::isValidAuthToken(token)) return;
  kovane::testing::TestContext test;
  try {
    auto credentials = kovane::remote::EnsureAuth(test.context(), token);
    kovane::fuzz::check(credentials.user + ":" + credentials.password == token,
                        "user and password join back to the token", token);
    kovane::fuzz::check(test.terminal.err().empty(), "a valid token is taken without a question", token);
  } catch (const kovane::platform::ProcessExit&) {
    kovane::fuzz::fail("a valid token is taken without a question", token);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (auto reference = kovane::remote::parseUrlReference(input, error)) {
    checkTextForm(*reference, kovane::remote::parseUrlReference);
    std::string baseError;
    if (auto base = kovane::remote::parseUrlReference("http://user:pw@127.0.0.1:4848/a/b?c=d#e", baseError)) {
      checkTextForm(base->resolveReference(*reference), kovane::remote::parseUrlReference);
    }
  }
  if (auto absolute = kovane::remote::ParseMarshalledUrl(input, error))
    checkTextForm(*absolute, kovane::remote::ParseMarshalledUrl);
  checkWithoutUserInfo(input);
  checkAuthToken(input);
  return 0;
}
