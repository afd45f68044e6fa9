/*
 * Implements the terminal on raw file descriptors, with its own output buffers and one input
 * buffer shared by line and byte reads. Output passes through write(), which keeps the two streams
 * in order, and every read flushes first so that a prompt is visible before the wait. Mode changes
 * are returned as objects that hold the saved settings, and the mode lasts as long as the object.
 * The mutex guards the output buffers only; input state has no lock.
 */
#include "kovane/terminal/process_terminal.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "kovane/terminal/terminal_mode.hpp"

namespace kovane::terminal {
namespace {

constexpr std::size_t flushThreshold = 64 * 1024;
constexpr std::size_t readBlock = 4096;
constexpr std::string_view hideCursor = "\x1b[?25l";

// write() may take only part of the data, so the loop drops what was taken and goes on with the
// rest; a signal merely repeats the call.
void writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a closed stream loses its output, as any program's would
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Pending output is written before the saved mode comes back, so nothing
// drawn in raw mode is echoed or lost after it.
class ProcessRawMode : public RawMode {
 public:
  ProcessRawMode(Terminal& terminal, int fd, const termios& saved, const termios& raw, bool cursorHidden)
      : terminal_(terminal), mode_(fd, saved, raw, cursorHidden) {}
  // The destructor body runs before the members are destroyed, so this flush comes ahead of the
  // end of mode_.
  ~ProcessRawMode() override { terminal_.flush(); }

 private:
  Terminal& terminal_;
  TerminalMode mode_;
};

class NoEchoMode : public RawMode {
 public:
  NoEchoMode(int fd, const termios& saved, const termios& quiet) : mode_(fd, saved, quiet, false) {}

 private:
  TerminalMode mode_;
};

// Stands in when there is no terminal mode to change, so callers get an object and need no null
// check.
class NoRawMode : public RawMode {};

bool cursorCodesAllowed(const platform::Environment& environment, bool outIsTerminal) {
  return outIsTerminal && environment.value("TERM") != "dumb";
}

}  // namespace

ProcessTerminal::ProcessTerminal(const platform::Environment& environment)
    : ProcessTerminal(environment, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO) {}

// The arrays are indexed by the numeric value of Stream, so their order must match it. Members are
// initialised in the order of their declaration, and that order matters here: cursor_ reads
// terminals_, and colour_ reads cursor_.
ProcessTerminal::ProcessTerminal(const platform::Environment& environment, int in, int out, int err)
    : descriptors_{in, out, err},
      terminals_{::isatty(in) == 1, ::isatty(out) == 1, ::isatty(err) == 1},
      cursor_(cursorCodesAllowed(environment, terminals_[1])),
      colour_(cursor_ && environment.value("NO_COLOR").empty()) {}

// Writes what is still buffered, which would otherwise be lost when output goes to a pipe or file.
ProcessTerminal::~ProcessTerminal() { flush(); }

// The caller must hold mutex_. write() uses this instead of flush(), which would lock the same
// non-recursive mutex again.
void ProcessTerminal::flushLocked(Stream stream) {
  std::string& buffer = stream == Stream::Out ? outBuffer_ : errBuffer_;
  if (buffer.empty()) return;
  writeAll(descriptor(stream), buffer);
  buffer.clear();
}

void ProcessTerminal::write(Stream stream, std::string_view text) {
  if (stream == Stream::In) return;
  std::lock_guard lock(mutex_);
  // Sends the other stream's pending text first, so that output and errors sharing one destination
  // appear in the order they were written.
  flushLocked(stream == Stream::Out ? Stream::Err : Stream::Out);
  std::string& buffer = stream == Stream::Out ? outBuffer_ : errBuffer_;
  if (buffer.size() + text.size() >= flushThreshold || isTerminal(stream)) {
    // A large text goes out in place, after what is pending, without a copy.
    flushLocked(stream);
    writeAll(descriptor(stream), text);
    return;
  }
  buffer.append(text);
}

void ProcessTerminal::flush() {
  std::lock_guard lock(mutex_);
  flushLocked(Stream::Out);
  flushLocked(Stream::Err);
}

bool ProcessTerminal::isTerminal(Stream stream) const { return terminals_[static_cast<std::size_t>(stream)]; }

int ProcessTerminal::width(Stream stream) const {
  winsize size{};
  // Fails when the stream is not a terminal; 0 then means that the size is unknown.
  if (::ioctl(descriptor(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

int ProcessTerminal::height(Stream stream) const {
  winsize size{};
  if (::ioctl(descriptor(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_row;
}

// Reads the next block of standard input; false at its end or on a read error.
bool ProcessTerminal::fillInput() {
  // The end is remembered, so after one end or read error no further read is tried. Call this only
  // when the buffer is used up, because its contents are overwritten.
  if (inEnded_) return false;
  inBuffer_.resize(readBlock);
  inPosition_ = 0;
  for (;;) {
    ssize_t n = ::read(descriptor(Stream::In), inBuffer_.data(), inBuffer_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      inBuffer_.clear();
      inEnded_ = true;
      return false;
    }
    inBuffer_.resize(static_cast<std::size_t>(n));
    return true;
  }
}

std::optional<unsigned char> ProcessTerminal::readByte() {
  flush();
  // Bytes that an earlier readLine() left in the buffer come first; only when they are used up is
  // the descriptor read.
  if (inPosition_ >= inBuffer_.size()) {
    // One byte at a time, so that no key typed later is read ahead.
    if (inEnded_) return std::nullopt;
    unsigned char byte = 0;
    for (;;) {
      ssize_t n = ::read(descriptor(Stream::In), &byte, 1);
      if (n == 1) return byte;
      if (n < 0 && errno == EINTR) continue;
      inEnded_ = true;
      return std::nullopt;
    }
  }
  return static_cast<unsigned char>(inBuffer_[inPosition_++]);
}

std::optional<unsigned char> ProcessTerminal::readByteWithin(std::chrono::milliseconds limit) {
  flush();
  // poll() sees only the descriptor, so buffered bytes must be served before it; otherwise a byte
  // already here could be reported as missing.
  if (inPosition_ < inBuffer_.size() || inEnded_) return readByte();
  pollfd input{.fd = descriptor(Stream::In), .events = POLLIN, .revents = 0};
  // A closed input also makes poll() return at once, and readByte() then finds the end.
  int ready = ::poll(&input, 1, static_cast<int>(limit.count()));
  // A signal that cuts the wait short counts as no byte: the caller reads on anyway.
  if (ready <= 0) return std::nullopt;
  return readByte();
}

std::optional<std::string> ProcessTerminal::readLine() {
  flush();
  std::string line;
  // Tells an empty line from the end of input: "\n" gives an empty string, no bytes at all give
  // nullopt. A last line without a line end is still returned.
  bool any = false;
  bool cut = false;
  for (;;) {
    if (inPosition_ >= inBuffer_.size() && !fillInput()) break;
    any = true;
    std::string_view rest(inBuffer_.data() + inPosition_, inBuffer_.size() - inPosition_);
    std::size_t end = rest.find('\n');
    std::string_view piece = rest.substr(0, end);
    // Keeps one byte more than a whole line may have, so that a longer line shows.
    std::size_t room = maxLineLength + 1 - line.size();
    if (piece.size() > room) cut = true;
    line.append(piece.substr(0, room));
    inPosition_ += piece.size();
    // Steps over the line end itself, which is not part of the piece.
    if (end != std::string_view::npos) {
      ++inPosition_;
      break;
    }
  }
  if (!any) return std::nullopt;
  // In a cut line the last kept byte is not the line's end, so a "\r" there is content. A line of
  // exactly maxLineLength bytes plus "\r\n" is not cut: the spare byte holds the "\r", which is
  // removed here.
  if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<std::string> ProcessTerminal::readSecretLine() {
  // Must stay a named local: it lives until readLine() has returned, and a temporary would end the
  // mode before anything is read.
  auto quiet = enterNoEchoMode();
  return readLine();
}

std::unique_ptr<RawMode> ProcessTerminal::enterNoEchoMode() {
  flush();
  termios saved{};
  int in = descriptor(Stream::In);
  // Piped input has no echo to turn off, so the line is simply read.
  if (!isTerminal(Stream::In) || ::tcgetattr(in, &saved) != 0) return std::make_unique<NoRawMode>();
  termios quiet = saved;
  // Line mode stays on, so the terminal itself still handles Backspace and hands over whole lines.
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // The line end is still echoed, so that what follows starts on a new line.
  quiet.c_lflag |= ECHONL;
  return std::make_unique<NoEchoMode>(in, saved, quiet);
}

std::unique_ptr<RawMode> ProcessTerminal::enterRawMode() { return enterRawMode(true); }

std::unique_ptr<RawMode> ProcessTerminal::enterRawModeShowingCursor() { return enterRawMode(false); }

std::unique_ptr<RawMode> ProcessTerminal::enterRawMode(bool hide) {
  flush();
  termios saved{};
  int in = descriptor(Stream::In);
  if (!isTerminal(Stream::In) || ::tcgetattr(in, &saved) != 0) return std::make_unique<NoRawMode>();
  termios raw = saved;
  // Keys arrive at once and unechoed, and Ctrl+C comes as byte 3 instead of raising a signal, so
  // the reader of the keys has to react to it.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  // Without ICRNL, Enter stays 13 and can be told from Ctrl+J, 10; without IXON, Ctrl+S and Ctrl+Q
  // arrive as bytes. Output flags are untouched, so "\n" is processed as before.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
  // A read waits for at least one byte, with no timer; time limits come from poll() in
  // readByteWithin().
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Where cursor codes are not allowed, the cursor is neither hidden nor recorded as hidden.
  hide = hide && cursor_;
  auto mode = std::make_unique<ProcessRawMode>(*this, in, saved, raw, hide);
  // Sent only after the mode object exists and has been told of the hidden cursor. cursor_ implies
  // that standard output is a terminal, so the code is written at once.
  if (hide) write(Stream::Out, hideCursor);
  return mode;
}

}  // namespace kovane::terminal
