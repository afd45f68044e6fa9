#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kovane::terminal {

enum class Stream { In, Out, Err };

// The longest line that readLine hands over whole. A longer line comes back
// cut to maxLineLength + 1 bytes (the rest of it is skipped), so that a caller
// can tell it apart and refuse it instead of working on a silently cut text.
inline constexpr std::size_t maxLineLength = 64 * 1024;

// Held while the terminal reads keys one at a time without echo (or reads lines
// without echo); the destructor restores the mode that was in force before.
class RawMode {
 public:
  virtual ~RawMode() = default;
};

// The process's standard streams. Writes are buffered and thread-safe (the
// spinner and the progress bar draw from their own threads); writing to one
// stream first flushes what is pending on the other, so the order of lines is kept.
class Terminal {
 public:
  virtual ~Terminal() = default;

  virtual void write(Stream stream, std::string_view text) = 0;
  virtual void flush() = 0;

  virtual bool isTerminal(Stream stream) const = 0;
  // Columns of the terminal behind the stream; 0 when it cannot be found.
  virtual int width(Stream stream) const = 0;
  // Rows of the terminal behind the stream; 0 when it cannot be found.
  virtual int height(Stream stream) const {
    (void)stream;
    return 0;
  }
  // Whether colour codes may be written to standard output.
  virtual bool colourEnabled() const = 0;
  // Whether cursor codes (moving, erasing, hiding the cursor) may be written to
  // standard output; they may be while colour is off.
  virtual bool cursorCodesEnabled() const { return colourEnabled(); }

  // One line of standard input without its line end; nullopt at end of input.
  virtual std::optional<std::string> readLine() = 0;
  // As readLine, without echo when standard input is a terminal.
  virtual std::optional<std::string> readSecretLine() = 0;
  // Keeps echo off on a terminal until released, so that a secret typed ahead
  // of its question is not shown either; lines are still read whole.
  virtual std::unique_ptr<RawMode> enterNoEchoMode() { return std::make_unique<RawMode>(); }

  // Keys one byte at a time, without echo, the cursor hidden until released.
  virtual std::unique_ptr<RawMode> enterRawMode() = 0;
  // As enterRawMode, with the cursor left visible: for an answer that the
  // program echoes itself as it is typed.
  virtual std::unique_ptr<RawMode> enterRawModeShowingCursor() { return enterRawMode(); }
  // One byte of standard input; nullopt at end of input.
  virtual std::optional<unsigned char> readByte() = 0;
  // One byte of standard input if it arrives within `limit`; nullopt when none
  // does, or at end of input. This default suits input that is all at hand.
  virtual std::optional<unsigned char> readByteWithin(std::chrono::milliseconds limit) {
    (void)limit;
    return readByte();
  }
};

}  // namespace kovane::terminal
