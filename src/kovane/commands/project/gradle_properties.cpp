#include "kovane/commands/project/gradle_properties.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "kovane/commands/project/gradle_processor.hpp"
#include "kovane/context/context.hpp"
#include "kovane/files/replacement_file.hpp"
#include "kovane/platform/os_error.hpp"
#include "kovane/platform/unique_fd.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::commands::project {
namespace {

constexpr std::string_view readMessage = "Error reading gradle.properties file";
constexpr std::string_view writeMessage = "Error writing to gradle.properties file";

std::string_view withoutCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Every line passed through the processor and ended with a line feed, or
// nullopt (after a warning) when a line is too long or reading fails.
std::optional<std::string> rewrittenContent(context::Context& context, int fd,
                                            const std::filesystem::path& path,
                                            const GradleProcessor& processor) {
  std::string content;
  std::string pending;  // the line read so far
  std::size_t lineNumber = 1;
  auto tooLong = [&] {
    terminal::Warn(context.terminal,
                   fmt::format("{}: line {} is longer than {} bytes; the file is left unchanged",
                               path.string(), lineNumber, maxGradleLineLength),
                   readMessage);
    return std::nullopt;
  };
  char buffer[16 * 1024];
  for (;;) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      terminal::Warn(context.terminal, platform::osError("read", path, errno), readMessage);
      return std::nullopt;
    }
    if (count == 0) break;
    std::string_view chunk(buffer, static_cast<std::size_t>(count));
    for (std::size_t end; (end = chunk.find('\n')) != std::string_view::npos; chunk.remove_prefix(end + 1)) {
      if (pending.size() + end > maxGradleLineLength + 1) return tooLong();
      pending.append(chunk.substr(0, end));
      std::string_view line = withoutCarriageReturn(pending);
      if (line.size() > maxGradleLineLength) return tooLong();
      content.append(processor.processLine(line)).push_back('\n');
      pending.clear();
      ++lineNumber;
    }
    // One byte more than the limit may still be the carriage return of a CRLF.
    if (pending.size() + chunk.size() > maxGradleLineLength + 1) return tooLong();
    pending.append(chunk);
  }
  std::string_view lastLine = withoutCarriageReturn(pending);
  if (lastLine.size() > maxGradleLineLength) return tooLong();
  if (!pending.empty()) content.append(processor.processLine(lastLine)).push_back('\n');
  return content;
}

}  // namespace

void processGradleProperties(context::Context& context, const std::filesystem::path& path,
                             std::string_view name, std::string_view version) {
  // Opened for writing too, as a file the user may not change is left alone.
  platform::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (!fd) return;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return;

  GradleProcessor processor = NewGradleProcessor(name, version);
  std::optional<std::string> content = rewrittenContent(context, fd.get(), path, processor);
  if (!content) return;
  fd.reset();

  const mode_t mode = status.st_mode & 07777;
  std::string error;
  std::optional<files::ReplacementFile> replacement = files::ReplacementFile::create(path, mode, error);
  if (replacement) error = replacement->setMode(mode);
  if (error.empty()) error = replacement->write(*content);
  if (error.empty()) error = replacement->commit();
  terminal::Fatal(error, writeMessage);
}

}  // namespace kovane::commands::project
