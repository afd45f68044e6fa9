#pragma once

#include "kovane/terminal/terminal.hpp"

namespace kovane::terminal {

// A terminal as the questions see it while standard output is kept for a
// program's result (output_mode.hpp): what they would write on standard output
// goes to standard error, without colour or cursor codes, so that they are
// put as plain lines. Input is read as usual. Every member is forwarded, so
// that no default of the seam stands in for the real terminal's behaviour.
class ErrorStreamTerminal : public Terminal {
 public:
  explicit ErrorStreamTerminal(Terminal& inner) : inner_(inner) {}

  void write(Stream stream, std::string_view text) override { inner_.write(redirected(stream), text); }
  void flush() override { inner_.flush(); }
  bool isTerminal(Stream stream) const override { return inner_.isTerminal(redirected(stream)); }
  int width(Stream stream) const override { return inner_.width(redirected(stream)); }
  int height(Stream stream) const override { return inner_.height(redirected(stream)); }
  bool colourEnabled() const override { return false; }
  bool cursorCodesEnabled() const override { return false; }
  std::optional<std::string> readLine() override { return inner_.readLine(); }
  std::optional<std::string> readSecretLine() override { return inner_.readSecretLine(); }
  std::unique_ptr<RawMode> enterNoEchoMode() override { return inner_.enterNoEchoMode(); }
  std::unique_ptr<RawMode> enterRawMode() override { return inner_.enterRawMode(); }
  std::unique_ptr<RawMode> enterRawModeShowingCursor() override { return inner_.enterRawModeShowingCursor(); }
  std::optional<unsigned char> readByte() override { return inner_.readByte(); }
  std::optional<unsigned char> readByteWithin(std::chrono::milliseconds limit) override {
    return inner_.readByteWithin(limit);
  }

 private:
  static Stream redirected(Stream stream) { return stream == Stream::Out ? Stream::Err : stream; }

  Terminal& inner_;
};

}  // namespace kovane::terminal
