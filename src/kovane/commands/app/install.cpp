/*
 * Turns the parsed flags of `app install` into options, settles on one source (a file or a URL),
 * asking the user where the flags leave it open, and hands it to remote::installApp. The assess
 * functions judge values for terminal::PromptUntilTrue: an empty string accepts the value, any
 * other text is the prompt to show next. Their attempt number tells the first question (0) from a
 * complaint about an answer.
 */
#include "kovane/commands/app/install.hpp"

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/remote/install_from_file.hpp"
#include "kovane/remote/marshalled_url.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/util/text.hpp"

namespace kovane::commands::app {

InstallOptions parseInstallOptions(const command::ParsedCommand& parsed) {
  InstallOptions options;
  options.url = parsed.text("url");
  options.file = parsed.text("file");
  options.auth = parsed.text("auth");
  return options;
}

// An empty value at attempt 0 gets the question; empty again at attempt 1, or `x`, gets the
// reminder; `F` gets the empty string that accepts it.
std::string assessURLOrFile(const std::string& value, std::uint8_t attempt) {
  if (value.empty() && attempt == 0) return "Must provide either URL [u] or file [f] option: ";
  if (value == "u" || value == "U" || value == "f" || value == "F") return {};
  return "Please type [u] for URL or [f] for file:  ";
}

std::string assessFile(const std::string& value, std::uint8_t attempt,
                       const std::filesystem::path& currentFolder) {
  // Must come before the look-up on disk: an empty path joined to the current folder names that
  // folder, which exists, and would be accepted.
  if (util::isBlank(value)) return attempt == 0 ? "Enter path to file: " : "Path to file can not be empty: ";
  std::filesystem::path path(value);
  std::error_code error;
  // With the error_code overload a path that cannot be examined counts as missing instead of
  // throwing. The joined path serves this test only; the value stays as typed.
  if (std::filesystem::exists(path.is_absolute() ? path : currentFolder / path, error)) return {};
  return fmt::format("File '{}' does not exist: ", value);
}

std::string assessURL(const std::string& value, std::uint8_t attempt) {
  if (util::isBlank(value)) return attempt == 0 ? "Enter URL: " : "URL can not be empty: ";
  std::string error;
  // The parser's own message is dropped; the prompt quotes just the value.
  if (remote::ParseMarshalledUrl(value, error)) return {};
  return fmt::format("URL '{}' is not valid: ", value);
}

std::string ensureFileFlag(context::Context& context, const InstallOptions& options) {
  std::filesystem::path currentFolder = context.paths.currentFolder();
  return terminal::PromptUntilTrue(
      context.terminal, context.environment, options.file,
      [&](const std::string& value, std::uint8_t attempt) {
        return assessFile(value, attempt, currentFolder);
      },
      "--file");
}

std::string ensureURLFlag(context::Context& context, const InstallOptions& options) {
  return terminal::PromptUntilTrue(context.terminal, context.environment, options.url, assessURL, "--url");
}

std::pair<std::string, std::string> ensureURLOrFileFlag(context::Context& context,
                                                        const InstallOptions& options) {
  // Trimmed first, so that a flag holding only spaces counts as not given.
  std::string url(util::trimSpace(options.url));
  std::string file(util::trimSpace(options.file));
  // True when exactly one is given; it is returned at once, without a prompt and without
  // assessFile or assessURL. Both given, or neither, leads to the question below.
  if (url.empty() != file.empty()) return {file, url};
  std::string choice = terminal::PromptUntilTrue(context.terminal, context.environment, "", assessURLOrFile,
                                                 "--url or --file");
  // The side not chosen stays empty even if its flag was given, so the pair still names one
  // source.
  if (choice == "f" || choice == "F") return {ensureFileFlag(context, options), ""};
  return {"", ensureURLFlag(context, options)};
}

void runInstall(context::Context& context, const InstallOptions& options) {
  // The file comes first in the pair and in the call; both are strings, so a swap would compile
  // unnoticed.
  auto [file, url] = ensureURLOrFileFlag(context, options);
  remote::installApp(context, options.auth, file, url);
}

command::Command installCommand() {
  return {
      .name = "install",
      .aliases = {"i"},
      .usage = "Install an application from URL or file",
      .flags =
          {
              {.names = "url, u", .usage = "The URL of the application", .kind = command::Flag::Kind::Text},
              {.names = "file, f", .usage = "Application file", .kind = command::Flag::Kind::Text},
          },
      .needs = {command::Needs::Remote},
      .action =
          [](context::Context& context, const command::ParsedCommand& parsed) {
            runInstall(context, parseInstallOptions(parsed));
          },
  };
}

}  // namespace kovane::commands::app
