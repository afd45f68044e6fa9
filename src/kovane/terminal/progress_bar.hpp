#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "kovane/terminal/terminal.hpp"

namespace kovane::terminal {

// A one-line bar on standard output: the prefix, "[", filled and empty cells,
// "]", the percentage as " %6.02f%%", blanks up to the terminal's width. Drawn
// when started, then by its own thread at every interval, and a last time when
// finished, followed by a line end. The value is atomic, so another thread may
// set it while the bar redraws. Written by hand for this exact look.
class ProgressBar {
 public:
  ProgressBar(Terminal& terminal, std::string prefix, std::int64_t total,
              std::chrono::milliseconds redrawInterval = std::chrono::seconds(1));
  // Ends the redraw thread without drawing.
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void start();
  // From then on nothing is drawn at all, not even the line end of finish():
  // for a run whose standard output is kept for a program's result.
  void hide() { hidden_ = true; }
  void setValue(std::int64_t value) { value_.store(value); }
  // For a whole that becomes known only at the end (0 or less: not known).
  void setTotal(std::int64_t total) { total_.store(total); }
  std::int64_t value() const { return value_.load(); }
  // Stops the redraw thread, draws once more and ends the line.
  void finish();

  // One drawing, beginning with "\r", for a terminal `width` columns wide (0: unknown).
  static std::string render(std::string_view prefix, std::int64_t value, std::int64_t total, int width);

 private:
  void draw();
  void stopThread();

  Terminal& terminal_;
  std::string prefix_;
  std::atomic<std::int64_t> total_;
  std::chrono::milliseconds interval_;
  std::atomic<std::int64_t> value_{0};
  std::mutex drawMutex_;
  std::mutex stateMutex_;
  std::condition_variable wake_;
  std::thread thread_;
  bool stopping_ = false;
  bool hidden_ = false;
};

}  // namespace kovane::terminal
