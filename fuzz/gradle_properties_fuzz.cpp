// The gradle.properties rewrite: the input's first line is the project name,
// its second the version, the rest the file. Rewriting twice gives what
// rewriting once gave, every line but the five properties stays byte-equal
// (less a carriage return before its line feed), and no line is added or lost.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "kovane/commands/project/gradle_properties.hpp"
#include "kovane/platform/process_exit.hpp"
#include "support/temp_dir.hpp"
#include "support/test_context.hpp"

namespace {

std::string_view takeLine(std::string_view& input) {
  std::size_t end = input.find('\n');
  std::string_view line = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::string_view line = takeLine(text);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

// Whether the line sets one of the five properties the rewrite replaces.
bool isRewrittenProperty(std::string_view line) {
  auto isSpace = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!line.empty() && isSpace(line.front())) line.remove_prefix(1);
  for (std::string_view key : {"group", "version", "projectName", "appName", "displayName"}) {
    if (!line.starts_with(key)) continue;
    std::string_view rest = line.substr(key.size());
    while (!rest.empty() && isSpace(rest.front())) rest.remove_prefix(1);
    if (rest.starts_with('=')) return true;
  }
  return false;
}

std::string rewrite(const std::filesystem::path& path, std::string_view name, std::string_view version) {
  kovane::testing::TestContext test;
  try {
    kovane::commands::project::processGradleProperties(test.context(), path, name, version);
  } catch (const kovane::platform::ProcessExit& exit) {
    kovane::fuzz::fail("the rewrite of a writable file succeeds", exit.errorText());
  }
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view name = takeLine(input);
  std::string_view version = takeLine(input);
  // Project names and semantic versions hold no white space; a value that
  // starts with some would merge with the blanks after the equals sign.
  auto hasBlank = [](std::string_view text) {
    return text.find_first_of(" \t\n\f\r") != std::string_view::npos;
  };
  if (hasBlank(name) || hasBlank(version)) return 0;
  // Each rewrite drops one carriage return before a line feed: a line ending in
  // several loses one each time, by design.
  if (input.find("\r\r") != std::string_view::npos) return 0;
  kovane::testing::TempDir folder;
  std::filesystem::path path = folder.path() / "gradle.properties";
  std::ofstream(path, std::ios::binary).write(input.data(), static_cast<std::streamsize>(input.size()));

  std::string once = rewrite(path, name, version);
  std::string twice = rewrite(path, name, version);
  kovane::fuzz::check(twice == once, "the rewrite is idempotent", once + "\n--\n" + twice);

  auto before = linesOf(input);
  auto after = linesOf(once);
  kovane::fuzz::check(before.size() == after.size(), "no line is added or lost", once);
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!isRewrittenProperty(before[i])) {
      kovane::fuzz::check(before[i] == after[i], "other lines stay byte-equal",
                          std::string(before[i]) + "\n--\n" + std::string(after[i]));
    }
  }
  return 0;
}
