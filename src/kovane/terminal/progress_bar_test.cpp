/*
 * Compares the drawn text with exact strings, first through render alone and then through a bar on
 * a fake terminal. The interval decides what the thread adds: an hour keeps it silent, a
 * millisecond makes it redraw during the test.
 */
#include "kovane/terminal/progress_bar.hpp"

#include <gtest/gtest.h>

#include "support/test_context.hpp"

namespace kovane::terminal {
namespace {

TEST(ProgressBar, RendersCellsAndPercentageToTheTerminalWidth) {
  struct Case {
    std::int64_t value;
    int width;
    const char* line;
  };
  // "Creating dump " is 14 characters and the percentage 8, so 40 columns leave 16 cells.
  const Case cases[] = {
      {0, 40, "\rCreating dump [----------------]   0.00%"},
      {1, 40, "\rCreating dump [>---------------]   1.00%"},
      {50, 40, "\rCreating dump [=======>--------]  50.00%"},
      {99, 40, "\rCreating dump [===============>]  99.00%"},
      {100, 40, "\rCreating dump [================] 100.00%"},
      {33, 25, "\rCreating dump [>]  33.00%"},
      // Less than one cell, or no known width: the label and the percentage only.
      {33, 24, "\rCreating dump   33.00%  "},
      {33, 0, "\rCreating dump   33.00%"},
  };
  // The total is 100 throughout, so each value is also its percentage.
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressBar::render("Creating dump ", c.value, 100, c.width), c.line)
        << c.value << "@" << c.width;
  }
}

TEST(ProgressBar, DrawsWhenStartedAndWhenFinishedThenEndsTheLine) {
  testing::FakeTerminal terminal;
  terminal.setWidth(40);
  // The thread never reaches its first redraw, which leaves exactly the drawings of start() and
  // finish().
  ProgressBar bar(terminal, "Creating dump ", 100, std::chrono::hours(1));
  bar.start();
  // 56 percent of 16 cells is 8.96, rounded up to 9: eight "=" and the ">".
  bar.setValue(56);
  bar.finish();
  EXPECT_EQ(terminal.out(),
            "\rCreating dump [----------------]   0.00%"
            "\rCreating dump [========>-------]  56.00%\n");
  EXPECT_EQ(terminal.err(), "");
}

TEST(ProgressBar, RedrawsOnItsOwnThreadAtEveryInterval) {
  testing::FakeTerminal terminal;
  ProgressBar bar(terminal, "X ", 100, std::chrono::milliseconds(1));
  bar.start();
  // Set after start(), so the first drawing shows 0. Only the redraw thread can print 7.00% before
  // finish() is called, and the loop waits for that.
  bar.setValue(7);
  while (terminal.out().find("7.00%") == std::string::npos) std::this_thread::yield();
  bar.finish();
  std::string out = terminal.out();
  // How many redraws lie between depends on timing, so just the beginning and the end are
  // compared.
  EXPECT_TRUE(out.starts_with("\rX    0.00%"));
  EXPECT_TRUE(out.ends_with("\rX    7.00%\n"));
}

}  // namespace
}  // namespace kovane::terminal
