#include "kovane/commands/project/gradle_processor.hpp"

#include <re2/re2.h>

#include "kovane/util/text.hpp"

namespace kovane::commands::project {
namespace {

// Compiled at first use, so that commands which rewrite no properties do not pay for it.
const RE2& propertyPattern() {
  // The outer group captures all that stands before the value, the inner one the key alone. Only
  // white space may come between key and equals sign, so "versionCode = 3" does not match.
  static const RE2 expression(R"(^(\s*(group|version|projectName|appName|displayName)\s*=\s*))");
  return expression;
}

bool isAsciiWordCharacter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string titleCase(std::string_view text) {
  std::string result(text);
  bool wordStart = true;
  for (char& c : result) {
    auto byte = static_cast<unsigned char>(c);
    if (wordStart && byte >= 'a' && byte <= 'z') c = static_cast<char>(byte - 'a' + 'A');
    // Digits clear the flag as letters do, so "9lives" keeps its small l.
    wordStart = byte < 0x80 && !isAsciiWordCharacter(byte);
  }
  return result;
}

GradleProcessor NewGradleProcessor(std::string_view name, std::string_view version) {
  GradleProcessor processor;
  std::size_t lastDot = name.rfind('.');
  if (lastDot != std::string_view::npos) {
    processor.group = std::string(name.substr(0, lastDot));
    processor.projectName = std::string(name.substr(lastDot + 1));
  } else {
    processor.projectName = std::string(name);
  }
  processor.version = std::string(version);
  processor.appName = std::string(name);
  if (!util::isBlank(processor.projectName)) processor.displayName = titleCase(processor.projectName);
  processor.propertyRegex = &propertyPattern();
  return processor;
}

std::string_view GradleProcessor::getNewPropertyValue(std::string_view key) const {
  // The view returned points into this processor and must not outlive it. The keys here mirror the
  // pattern's alternatives: a key added only there would have its value emptied.
  if (key == "group") return group;
  if (key == "version") return version;
  if (key == "projectName") return projectName;
  if (key == "appName") return appName;
  if (key == "displayName") return displayName;
  return {};
}

std::string GradleProcessor::processLine(std::string_view line) const {
  re2::StringPiece prefix;
  re2::StringPiece key;
  if (propertyRegex == nullptr ||
      !RE2::PartialMatch(re2::StringPiece(line.data(), line.size()), *propertyRegex, &prefix, &key)) {
    return std::string(line);
  }
  std::string result(prefix.data(), prefix.size());
  result.append(getNewPropertyValue(std::string_view(key.data(), key.size())));
  return result;
}

}  // namespace kovane::commands::project
