/*
 * Declares a Terminal that keeps output in one buffer per stream and input in a third. Unwritten
 * output is flushed on destruction, so the object must outlive its last writer.
 */
#pragma once

#include <mutex>
#include <string>

#include "kovane/util/environment.hpp"
#include "kovane/util/terminal.hpp"

namespace kovane::util {

// The terminal of this process: file descriptors 0, 1 and 2.
class ProcessTerminal : public Terminal {
 public:
  explicit ProcessTerminal(const Environment& environment);
  ~ProcessTerminal() override;

  void write(Stream stream, std::string_view text) override;
  void flush() override;
  bool isTerminal(Stream stream) const override;
  int width(Stream stream) const override;
  bool colourEnabled() const override { return colour_; }
  std::optional<std::string> readLine() override;
  std::optional<std::string> readSecretLine() override;
  std::unique_ptr<RawMode> enterRawMode() override;
  std::optional<unsigned char> readByte() override;

 private:
  void flushLocked(Stream stream);

  // Guards outBuffer_ and errBuffer_ only; the input fields are used without it, so reads belong
  // on one thread.
  std::mutex mutex_;
  std::string outBuffer_;
  std::string errBuffer_;
  bool colour_ = false;
  std::string inBuffer_;
  // Index of the next unread byte in inBuffer_; the block is used up when it reaches the size.
  std::size_t inPosition_ = 0;
  bool inEnded_ = false;
};

}  // namespace kovane::util
