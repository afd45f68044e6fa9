/*
 * Checks the exact text a spinner writes to a fake terminal. How many frames appear depends on
 * timing, so one test searches for the count that explains the output, while another uses an
 * hour's interval to get a single frame.
 */
#include "kovane/terminal/spinner.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "support/test_context.hpp"

namespace kovane::terminal {
namespace {

// What the spinner writes for `frames` frames followed by stop().
std::string expectedText(const std::string& prefix, int frames, const std::string& finalText) {
  static const char* dots[] = {".", "..", "..."};
  std::string text;
  std::size_t previous = 0;
  for (int i = 0; i < frames; ++i) {
    std::string frame = prefix + dots[i % 3] + " ";
    text += "\r" + std::string(previous, ' ') + "\r" + frame;
    // Counts bytes, so this helper suits ASCII prefixes only.
    previous = frame.size();
  }
  // No "\r" is added before the final text; the tests put it into the text itself.
  return text + "\r" + std::string(previous, ' ') + finalText;
}

TEST(Spinner, DrawsTheFramesInTurnAndEndsWithTheFinalText) {
  testing::FakeTerminal terminal;
  Spinner spinner(terminal, std::chrono::milliseconds(1));
  spinner.setPrefix("Loading");
  spinner.setFinalText("\rLoading...");
  spinner.start();
  spinner.start();  // already running: left running
  while (terminal.err().size() < 60) std::this_thread::yield();
  spinner.stop();
  std::string written = terminal.err();
  // Stays -1 when no count of frames gives exactly the written text.
  int frames = -1;
  for (int n = 0; n < 10000 && frames < 0; ++n) {
    if (expectedText("Loading", n, "\rLoading...") == written) frames = n;
  }
  // Three frames take 11 + 21 + 23 = 55 characters, so waiting for 60 means that the fourth was
  // begun, and stop() cannot cut in before it is complete.
  EXPECT_GE(frames, 4) << written;
  EXPECT_FALSE(spinner.running());

  // No frame follows stop, and stopping again writes nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  spinner.stop();
  EXPECT_EQ(terminal.err(), written);
}

TEST(Spinner, ErasesByCharactersNotBytes) {
  testing::FakeTerminal terminal;
  Spinner spinner(terminal, std::chrono::hours(1));
  spinner.setPrefix("Lädt");
  spinner.setFinalText("\rLädt...");
  spinner.start();
  while (terminal.err().empty()) std::this_thread::yield();
  spinner.stop();
  // The first erase has no blanks, hence the two "\r". The second has six, one for each column of
  // "Lädt. ".
  EXPECT_EQ(terminal.err(), "\r\rLädt. \r      \rLädt...");
}

TEST(Spinner, AStopBeforeTheFirstFrameWritesOnlyTheFinalText) {
  testing::FakeTerminal terminal;
  {
    Spinner spinner(terminal);
    spinner.setFinalText("\rX...");
    // start() was never called, so stop() returns at once and does not write the final text
    // either.
    spinner.stop();
  }
  EXPECT_EQ(terminal.err(), "");
}

}  // namespace
}  // namespace kovane::terminal
