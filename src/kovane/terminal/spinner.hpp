#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "kovane/terminal/terminal.hpp"

namespace kovane::terminal {

// The dots that show a request is under way: frames ".", "..", "..." on
// standard error, each drawn as "\r", the prefix, the dots and a blank after
// erasing the previous frame. Drawn by its own thread; stop() erases the frame,
// writes the final text without a line end and returns only once no further
// frame can be written. Written by hand for these exact frames and final text.
class Spinner {
 public:
  explicit Spinner(Terminal& terminal, std::chrono::milliseconds interval = std::chrono::milliseconds(300));
  // Ends the frame thread without writing anything.
  ~Spinner();
  Spinner(const Spinner&) = delete;
  Spinner& operator=(const Spinner&) = delete;

  void setPrefix(std::string prefix);
  void setFinalText(std::string text);
  // Starts drawing; a running spinner is left running.
  void start();
  // Erases the frame and writes the final text; nothing when not running.
  void stop();
  bool running() const;

 private:
  void run();
  void eraseLocked();

  Terminal& terminal_;
  std::chrono::milliseconds interval_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  bool running_ = false;
  std::string prefix_;
  std::string finalText_;
  std::size_t lastFrameLength_ = 0;
};

}  // namespace kovane::terminal
