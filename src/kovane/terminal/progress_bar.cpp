/*
 * Composes each drawing as one string and writes it in a single call, at first from the caller and
 * then from a redraw thread. The value and the total are atomics, so they can change while that
 * thread runs. finish() joins the thread before its own drawing, which makes the final state the
 * last one shown. One mutex keeps drawings apart and another guards the stop flag.
 */
#include "kovane/terminal/progress_bar.hpp"

#include <cmath>
#include <cstdio>

#include "kovane/terminal/text_columns.hpp"

namespace kovane::terminal {

ProgressBar::ProgressBar(Terminal& terminal, std::string prefix, std::int64_t total,
                         std::chrono::milliseconds redrawInterval)
    : terminal_(terminal), prefix_(std::move(prefix)), total_(total), interval_(redrawInterval) {}

ProgressBar::~ProgressBar() { stopThread(); }

std::string ProgressBar::render(std::string_view prefix, std::int64_t value, std::int64_t total, int width) {
  // An unknown total counts as 0 percent.
  double fraction = total > 0 ? static_cast<double>(value) / static_cast<double>(total) : 0.0;
  if (fraction < 0) fraction = 0;
  char percent[32];
  std::snprintf(percent, sizeof percent, " %6.02f%%", fraction * 100.0);
  std::string_view percentText = percent;

  long long used = static_cast<long long>(textColumns(prefix) + percentText.size());
  // With 40 columns, a prefix of 14 and a percentage of 8, 40 - 22 - 2 for the brackets leaves 16
  // cells.
  long long cells = static_cast<long long>(width) - used - 2;
  std::string line = "\r";
  line += prefix;
  if (cells >= 1) {
    bool full = total > 0 && value >= total;
    // Rounding up shows progress from the first step: 1 of 100 on 16 cells is 0.16, so one cell.
    // 99 gives 15.84, so all 16, but the ">" at the head still tells it from a full bar.
    long long filled =
        full ? cells : static_cast<long long>(std::ceil(fraction * static_cast<double>(cells)));
    if (filled > cells) filled = cells;
    line += '[';
    if (full) {
      line.append(static_cast<std::size_t>(cells), '=');
    } else {
      if (filled > 0) {
        line.append(static_cast<std::size_t>(filled - 1), '=');
        line += '>';
      }
      line.append(static_cast<std::size_t>(cells - filled), '-');
    }
    line += ']';
    used += cells + 2;
  }
  line += percentText;
  // A bar already fills the width, so blanks are added only when no cell fits: width 24 with 22
  // used gets 2.
  if (width > used) line.append(static_cast<std::size_t>(width - used), ' ');
  return line;
}

void ProgressBar::draw() {
  std::lock_guard lock(drawMutex_);
  terminal_.write(Stream::Out, render(prefix_, value_.load(), total_.load(), terminal_.width(Stream::Out)));
}

void ProgressBar::start() {
  if (hidden_) return;
  draw();
  thread_ = std::thread([this] {
    std::unique_lock lock(stateMutex_);
    // Returns true as soon as stopping_ is set, even if that happened before the wait, and false
    // after an interval. The lock is released while drawing, so stopping can set its flag during a
    // slow write.
    while (!wake_.wait_for(lock, interval_, [this] { return stopping_; })) {
      lock.unlock();
      draw();
      lock.lock();
    }
  });
}

void ProgressBar::stopThread() {
  {
    std::lock_guard lock(stateMutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Not joinable when never started or already finished, so the destructor may follow finish().
  if (thread_.joinable()) thread_.join();
}

void ProgressBar::finish() {
  stopThread();
  if (hidden_) return;
  draw();
  terminal_.write(Stream::Out, "\n");
}

}  // namespace kovane::terminal
