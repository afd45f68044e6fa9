#pragma once

#include <array>
#include <mutex>
#include <string>

#include "kovane/platform/environment.hpp"
#include "kovane/terminal/terminal.hpp"

namespace kovane::terminal {

// The terminal of this process: file descriptors 0, 1 and 2 (other descriptors
// for tests). Output to a terminal is written at once; output to a pipe or a
// file is gathered into large chunks, written when 64 KiB are pending, before
// the other stream is written to, before input is read, and on flush().
// Cursor codes are allowed only when standard output is a terminal and TERM is
// not "dumb"; colour codes also need NO_COLOR unset or empty.
class ProcessTerminal : public Terminal {
 public:
  explicit ProcessTerminal(const platform::Environment& environment);
  ProcessTerminal(const platform::Environment& environment, int in, int out, int err);
  ~ProcessTerminal() override;
  ProcessTerminal(const ProcessTerminal&) = delete;
  ProcessTerminal& operator=(const ProcessTerminal&) = delete;

  void write(Stream stream, std::string_view text) override;
  void flush() override;
  bool isTerminal(Stream stream) const override;
  int width(Stream stream) const override;
  int height(Stream stream) const override;
  bool colourEnabled() const override { return colour_; }
  bool cursorCodesEnabled() const override { return cursor_; }
  std::optional<std::string> readLine() override;
  std::optional<std::string> readSecretLine() override;
  std::unique_ptr<RawMode> enterNoEchoMode() override;
  std::unique_ptr<RawMode> enterRawMode() override;
  std::unique_ptr<RawMode> enterRawModeShowingCursor() override;
  std::optional<unsigned char> readByte() override;
  std::optional<unsigned char> readByteWithin(std::chrono::milliseconds limit) override;

 private:
  std::unique_ptr<RawMode> enterRawMode(bool hideCursor);
  void flushLocked(Stream stream);
  int descriptor(Stream stream) const { return descriptors_[static_cast<std::size_t>(stream)]; }
  bool fillInput();

  std::array<int, 3> descriptors_;
  std::array<bool, 3> terminals_;
  bool cursor_ = false;
  bool colour_ = false;
  std::mutex mutex_;
  std::string outBuffer_;
  std::string errBuffer_;
  // Standard input is read ahead in blocks for lines; only this object reads it.
  std::string inBuffer_;
  std::size_t inPosition_ = 0;
  bool inEnded_ = false;
};

}  // namespace kovane::terminal
