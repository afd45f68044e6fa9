/*
 * Animates a short text on standard error from its own thread. One mutex guards the state and is
 * held during writes too; the frame thread gives it up only while waiting between frames. stop()
 * therefore always finds a complete frame to erase.
 */
#include "kovane/terminal/spinner.hpp"

#include <array>
#include <string_view>

#include "kovane/terminal/text_columns.hpp"

namespace kovane::terminal {
namespace {

constexpr std::array<std::string_view, 3> frames = {".", "..", "..."};

}  // namespace

Spinner::Spinner(Terminal& terminal, std::chrono::milliseconds interval)
    : terminal_(terminal), interval_(interval) {}

Spinner::~Spinner() {
  {
    // Changing the flag under the lock keeps the thread from missing the wake-up between its test
    // and its wait.
    std::lock_guard lock(mutex_);
    running_ = false;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Spinner::setPrefix(std::string prefix) {
  std::lock_guard lock(mutex_);
  prefix_ = std::move(prefix);
}

void Spinner::setFinalText(std::string text) {
  std::lock_guard lock(mutex_);
  finalText_ = std::move(text);
}

bool Spinner::running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void Spinner::start() {
  std::lock_guard lock(mutex_);
  // Assigning to thread_ while it still holds a running thread would end the process.
  if (running_) return;
  running_ = true;
  lastFrameLength_ = 0;
  thread_ = std::thread(&Spinner::run, this);
}

// Call with mutex_ held. The cursor stays behind the blanks, so the text that follows needs its
// own "\r".
void Spinner::eraseLocked() {
  std::string erase = "\r";
  erase.append(lastFrameLength_, ' ');
  terminal_.write(Stream::Err, erase);
  lastFrameLength_ = 0;
}

void Spinner::run() {
  std::unique_lock lock(mutex_);
  std::size_t frame = 0;
  // The stop flag is tested under the lock before every frame, so no frame follows stop().
  while (running_) {
    eraseLocked();
    std::string text = prefix_;
    text.append(frames[frame]).append(" ");
    terminal_.write(Stream::Err, "\r" + text);
    // Counted in columns, not bytes: "Lädt. " needs 6 blanks although it has 7 bytes.
    lastFrameLength_ = textColumns(text);
    frame = (frame + 1) % frames.size();
    wake_.wait_for(lock, interval_, [this] { return !running_; });
  }
}

void Spinner::stop() {
  std::thread finished;
  {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    running_ = false;
    eraseLocked();
    terminal_.write(Stream::Err, finalText_);
    // Moved out so that the join happens without the lock, which the thread needs to wake up and
    // leave its loop. It also leaves thread_ empty for the destructor or another start().
    finished = std::move(thread_);
  }
  wake_.notify_all();
  finished.join();
}

}  // namespace kovane::terminal
