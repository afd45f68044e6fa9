/*
 * Buffers output for descriptors 1 and 2 and reads input from descriptor 0 with POSIX calls. Text
 * passes from write through one of two buffers to writeAll. The reading methods flush both buffers
 * first, so a question is visible before the process waits. readLine takes input in blocks, and
 * readByte uses up the rest of such a block before it reads again. Changed terminal settings are
 * put back by the destructor of a RawMode object.
 */
#include "kovane/util/process_terminal.hpp"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace kovane::util {
namespace {

constexpr std::size_t flushThreshold = 64 * 1024;

int descriptorOf(Stream stream) {
  switch (stream) {
    case Stream::In:
      return STDIN_FILENO;
    case Stream::Out:
      return STDOUT_FILENO;
    case Stream::Err:
      return STDERR_FILENO;
  }
  return STDERR_FILENO;
}

// A single write may take only part of the data, so the loop goes on from `done`; a call
// interrupted by a signal is repeated.
void writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a closed stream loses its output, as any program's would
    }
    done += static_cast<std::size_t>(n);
  }
}

// Puts the saved settings back when destroyed. The cursor sequence goes straight to the
// descriptor, past outBuffer_.
class TermiosRestore : public RawMode {
 public:
  TermiosRestore(int fd, const termios& saved, bool hideCursor)
      : fd_(fd), saved_(saved), hideCursor_(hideCursor) {}
  ~TermiosRestore() override {
    ::tcsetattr(fd_, TCSANOW, &saved_);
    if (hideCursor_) writeAll(STDOUT_FILENO, "\x1b[?25h");
  }

 private:
  int fd_;
  termios saved_;
  bool hideCursor_;
};

// Stands in when there are no settings to restore, so enterRawMode never returns null.
class NoRawMode : public RawMode {};

}  // namespace

ProcessTerminal::ProcessTerminal(const Environment& environment) {
  colour_ = ::isatty(STDOUT_FILENO) == 1 && !environment.get("NO_COLOR").has_value();
}

ProcessTerminal::~ProcessTerminal() { flush(); }

// The caller must hold mutex_; locking it again here would be undefined for a std::mutex.
void ProcessTerminal::flushLocked(Stream stream) {
  std::string& buffer = stream == Stream::Out ? outBuffer_ : errBuffer_;
  if (buffer.empty()) return;
  writeAll(descriptorOf(stream), buffer);
  buffer.clear();
}

void ProcessTerminal::write(Stream stream, std::string_view text) {
  std::lock_guard lock(mutex_);
  Stream other = stream == Stream::Out ? Stream::Err : Stream::Out;
  // Emptying the other stream first keeps the order when both lead to the same file: Out "a", Err
  // "b", Out "c" arrive as abc.
  flushLocked(other);
  std::string& buffer = stream == Stream::Out ? outBuffer_ : errBuffer_;
  buffer.append(text);
  // Terminals see every write at once; pipes and files get large chunks.
  if (buffer.size() >= flushThreshold || ::isatty(descriptorOf(stream)) == 1) flushLocked(stream);
}

void ProcessTerminal::flush() {
  std::lock_guard lock(mutex_);
  flushLocked(Stream::Out);
  flushLocked(Stream::Err);
}

bool ProcessTerminal::isTerminal(Stream stream) const { return ::isatty(descriptorOf(stream)) == 1; }

int ProcessTerminal::width(Stream stream) const {
  // 0 means that the width is unknown, as for a pipe or file.
  winsize size{};
  if (::ioctl(descriptorOf(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

std::optional<unsigned char> ProcessTerminal::readByte() {
  flush();
  if (inPosition_ < inBuffer_.size()) return static_cast<unsigned char>(inBuffer_[inPosition_++]);
  if (inEnded_) return std::nullopt;
  char byte = 0;
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n == 1) return static_cast<unsigned char>(byte);
    if (n < 0 && errno == EINTR) continue;
    inEnded_ = true;
    return std::nullopt;
  }
}

std::optional<std::string> ProcessTerminal::readLine() {
  flush();
  constexpr std::size_t maxLine = 64 * 1024;
  std::string line;
  bool any = false;
  for (;;) {
    if (inPosition_ >= inBuffer_.size()) {
      if (inEnded_) break;
      inBuffer_.resize(4096);
      inPosition_ = 0;
      ssize_t n = ::read(STDIN_FILENO, inBuffer_.data(), inBuffer_.size());
      if (n < 0 && errno == EINTR) {
        // The resized buffer holds 4096 filler bytes at this point; without clearing it they would
        // be read as input.
        inBuffer_.clear();
        continue;
      }
      if (n <= 0) {
        inBuffer_.clear();
        inEnded_ = true;
        break;
      }
      inBuffer_.resize(static_cast<std::size_t>(n));
    }
    // Tells a last line without a line end from the end of input: "abc" gives "abc", and the next
    // call gives nullopt.
    any = true;
    char c = inBuffer_[inPosition_++];
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    // Bytes past maxLine are dropped but still consumed, so the next call starts at the next line.
    if (line.size() < maxLine) line.push_back(c);
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<std::string> ProcessTerminal::readSecretLine() {
  if (!isTerminal(Stream::In)) return readLine();
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return readLine();
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // ECHONL still shows the user's Enter while ECHO is off, so later output starts on a new line.
  quiet.c_lflag |= ECHONL;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  TermiosRestore restore(STDIN_FILENO, saved, false);
  return readLine();
}

std::unique_ptr<RawMode> ProcessTerminal::enterRawMode() {
  flush();
  termios saved{};
  if (!isTerminal(Stream::In) || ::tcgetattr(STDIN_FILENO, &saved) != 0) return std::make_unique<NoRawMode>();
  termios raw = saved;
  // Without ICANON keys arrive at once, and without ISIG Ctrl-C arrives as byte 3 instead of
  // raising a signal. Clearing ICRNL below makes Enter arrive as '\r'.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  // A read waits, without a time limit, until one byte is there.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  bool hide = colour_;
  if (hide) writeAll(STDOUT_FILENO, "\x1b[?25l");
  return std::make_unique<TermiosRestore>(STDIN_FILENO, saved, hide);
}

}  // namespace kovane::util
