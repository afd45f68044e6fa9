#pragma once

#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace kovane::commands::project {

// The new values of the five properties a starter's gradle.properties names
// its application by, derived from a dot-separated project name such as
// "com.kovane.app.mytest".
struct GradleProcessor {
  std::string group;        // up to the last dot: "com.kovane.app"; empty without a dot
  std::string version;      // as given
  std::string projectName;  // after the last dot: "mytest"; the whole name without a dot
  std::string appName;      // the whole name
  std::string displayName;  // projectName in title case: "Mytest"
  const re2::RE2* propertyRegex = nullptr;

  // The line with the value of a matching property replaced (whatever followed
  // the equals sign and its white space is dropped); any other line unchanged.
  std::string processLine(std::string_view line) const;
  std::string_view getNewPropertyValue(std::string_view key) const;
};

GradleProcessor NewGradleProcessor(std::string_view name, std::string_view version);

// Upper-cases every ASCII letter that starts the text or follows a character
// that is neither an ASCII letter, digit or underscore nor a byte of a
// multi-byte UTF-8 character. Project names are lower-case ASCII, so no
// Unicode case tables are needed.
std::string titleCase(std::string_view text);

}  // namespace kovane::commands::project
