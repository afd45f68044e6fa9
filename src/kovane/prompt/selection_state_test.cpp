/*
 * Drives SelectionState with made-up keys and checks the filter, highlight, page and answer, with
 * no terminal involved. Most tests start from a small three-entry list whose default sits in the
 * middle; the paging tests use numbered options. Positions are compared through the text of the
 * highlighted entry, which also checks that the page and its highlighted row agree.
 */
#include "kovane/prompt/selection_state.hpp"

#include <gtest/gtest.h>

namespace kovane::prompt {
namespace {

using Outcome = SelectionState::Outcome;

const terminal::Key up = terminal::Key::of(terminal::Key::Kind::Up);
const terminal::Key down = terminal::Key::of(terminal::Key::Kind::Down);
const terminal::Key escape = terminal::Key::of(terminal::Key::Kind::Escape);
terminal::Key control(unsigned char byte) { return terminal::Key::controlKey(byte); }
terminal::Key typed(const std::string& text) { return terminal::Key::character(text); }

// The names count from 1, so "option 6" sits at index 5.
std::vector<std::string> numbered(int count) {
  std::vector<std::string> options;
  for (int index = 1; index <= count; ++index) options.push_back("option " + std::to_string(index));
  return options;
}

// Starting on the middle entry, one step in either direction reaches an end of the list and a
// second step wraps. Page size 0 gives the standard page, which holds all three.
SelectionState greek(std::string defaultText = "beta") {
  return SelectionState({"alpha", "beta", "gamma"}, std::move(defaultText), 0);
}

// Goes through page(), so a wrong page start shows up here too. An empty page has highlighted row
// 0 and no entries, hence the bound check.
std::string highlighted(const SelectionState& state) {
  auto page = state.page();
  return page.highlighted < page.entries.size() ? page.entries[page.highlighted] : "(none)";
}

TEST(SelectionState, StartsOnTheDefaultAndAcceptsIt) {
  SelectionState state = greek();
  EXPECT_EQ(highlighted(state), "beta");
  EXPECT_TRUE(state.defaultMarked());
  EXPECT_EQ(state.press(control(terminal::keys::carriageReturn)), Outcome::Accept);
  EXPECT_EQ(state.result(), "beta");
}

TEST(SelectionState, StartsOnTheFirstWhenTheDefaultIsNoOption) {
  // The empty default matches no option and is no answer either, so the first entry is both
  // highlighted and returned.
  EXPECT_EQ(highlighted(greek("")), "alpha");
  EXPECT_EQ(greek("").result(), "alpha");
  // The default text is the answer while the mark stands, even if no option has it.
  EXPECT_EQ(highlighted(greek("delta")), "alpha");
  EXPECT_EQ(greek("delta").result(), "delta");
  // The default is matched exactly: "Beta" at index 1 differs in case, so the highlight lands on
  // index 2.
  EXPECT_EQ(SelectionState({"a", "Beta", "beta"}, "beta", 0).page().highlighted, 2u);
}

TEST(SelectionState, AcceptInterruptAndIgnoredKeys) {
  for (unsigned char accept :
       {terminal::keys::carriageReturn, terminal::keys::lineFeed, terminal::keys::endOfInput}) {
    // Each key gets a new state, since accepting is judged from the first key pressed.
    EXPECT_EQ(greek().press(control(accept)), Outcome::Accept) << int(accept);
  }
  EXPECT_EQ(greek().press(control(terminal::keys::interrupt)), Outcome::Interrupt);
  SelectionState state = greek();
  // One state takes all these keys in turn, so the checks after the loop cover them together: none
  // may clear the mark, touch the filter or move the highlight.
  for (const terminal::Key& key : {control('\t'), control(1), terminal::Key::of(terminal::Key::Kind::Left),
                                   terminal::Key::of(terminal::Key::Kind::Right),
                                   terminal::Key::of(terminal::Key::Kind::OtherSequence)}) {
    EXPECT_EQ(state.press(key), Outcome::Continue);
  }
  EXPECT_TRUE(state.defaultMarked());
  EXPECT_EQ(state.filter(), "");
  EXPECT_EQ(highlighted(state), "beta");
}

TEST(SelectionState, MovesWrapAroundAndClearTheDefaultMark) {
  struct Case {
    const char* name;
    std::vector<terminal::Key> keys;
    std::string expected;
  };
  // From "beta", the control-key case goes up to "alpha", wraps to "gamma" and then steps forward
  // to "alpha". The last case ends where it began, and only the cleared mark tells it from an
  // untouched list.
  const std::vector<Case> cases = {
      {"down", {down}, "gamma"},
      {"down wraps to the first", {down, down}, "alpha"},
      {"up", {up}, "alpha"},
      {"up wraps to the last", {up, up}, "gamma"},
      {"ctrl+p and ctrl+n",
       {control(terminal::keys::previous), control(terminal::keys::previous), control(terminal::keys::next)},
       "alpha"},
      {"down and back keeps no mark", {down, up}, "beta"},
  };
  for (const Case& test : cases) {
    SelectionState state = greek();
    for (const terminal::Key& key : test.keys) state.press(key);
    EXPECT_EQ(highlighted(state), test.expected) << test.name;
    EXPECT_FALSE(state.defaultMarked()) << test.name;
    EXPECT_EQ(state.result(), test.expected) << test.name;
  }
}

// "delta" is no option, so the highlight starts on "alpha" and the moves bring it back there. An
// untouched list would answer "delta" at this point.
TEST(SelectionState, MovedBackToTheDefaultStillAnswersTheHighlight) {
  // Without the mark the answer is the highlighted entry, not the default text.
  SelectionState state({"alpha", "beta"}, "delta", 0);
  state.press(down);
  state.press(up);
  EXPECT_EQ(state.result(), "alpha");
}

TEST(SelectionState, FilterNarrowsIgnoringCaseAndClampsTheHighlight) {
  SelectionState state = greek();
  // Each of the three options contains an "a", so the list and the highlight stay as they were and
  // only the mark is lost.
  state.press(typed("A"));
  EXPECT_EQ(state.filtered(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  EXPECT_EQ(highlighted(state), "beta");
  EXPECT_FALSE(state.defaultMarked());
  // "AM" is found only in "gamma". The highlight was at position 1 of three and is clamped to 0,
  // the only position left.
  state.press(typed("M"));
  EXPECT_EQ(state.filter(), "AM");
  EXPECT_EQ(state.filtered(), (std::vector<std::string>{"gamma"}));
  EXPECT_EQ(highlighted(state), "gamma");
  state.press(control(terminal::keys::carriageReturn));
  EXPECT_EQ(state.result(), "gamma");
}

TEST(SelectionState, BackspaceRemovesOneCharacterOfTheFilter) {
  for (unsigned char backspace : {terminal::keys::backspace, terminal::keys::erase}) {
    SelectionState state = greek();
    state.press(typed("g"));
    // This letter takes two bytes in UTF-8. One backspace must remove both, or half a character
    // would stay in the filter and match nothing.
    state.press(typed("\xc3\xa9"));
    EXPECT_TRUE(state.filtered().empty());
    state.press(control(backspace));
    EXPECT_EQ(state.filter(), "g");
    EXPECT_EQ(state.filtered(), (std::vector<std::string>{"gamma"}));
    state.press(control(backspace));
    // The filter is already empty here, so this press must change nothing.
    state.press(control(backspace));
    EXPECT_EQ(state.filter(), "");
    EXPECT_EQ(state.filtered().size(), 3u);
  }
}

TEST(SelectionState, CtrlWAndCtrlXClearTheFilter) {
  for (unsigned char clear : {terminal::keys::clearWord, terminal::keys::cut}) {
    SelectionState state = greek();
    state.press(typed("a"));
    state.press(typed("l"));
    // "a" matches all three and "al" only "alpha", which pulls the highlight from position 1 to 0.
    // Clearing the filter brings the options back but not the old position, so "alpha" stays
    // highlighted.
    EXPECT_EQ(state.filtered(), (std::vector<std::string>{"alpha"}));
    state.press(control(clear));
    EXPECT_EQ(state.filter(), "");
    EXPECT_EQ(state.filtered().size(), 3u);
    EXPECT_EQ(highlighted(state), "alpha");
  }
}

// A filter without matches leaves no highlighted entry to answer with. The mark is gone by then,
// so result() falls back on the default text because the highlight is out of range.
TEST(SelectionState, EmptyFilteredListAnswersTheDefaultOrNothing) {
  SelectionState withDefault = greek();
  withDefault.press(typed("z"));
  EXPECT_TRUE(withDefault.filtered().empty());
  EXPECT_TRUE(withDefault.page().entries.empty());
  // Moving in an empty list does nothing (and does not divide by its size).
  EXPECT_EQ(withDefault.press(down), Outcome::Continue);
  EXPECT_EQ(withDefault.press(up), Outcome::Continue);
  EXPECT_EQ(withDefault.result(), "beta");

  // With neither a match nor a default text, accepting gives an empty string.
  SelectionState withoutDefault = greek("");
  withoutDefault.press(typed("z"));
  EXPECT_EQ(withoutDefault.result(), "");
}

TEST(SelectionState, ViModeMovesWithJAndKUntilAnotherCharacter) {
  SelectionState state = greek();
  // No option contains a "j", so the list is empty and the highlight drops from 1 to 0.
  state.press(typed("j"));  // vi mode off: j filters
  EXPECT_EQ(state.filter(), "j");
  state.press(control(terminal::keys::cut));
  state.press(escape);
  EXPECT_TRUE(state.viMode());
  // The filter that matched nothing left the highlight on the first entry.
  state.press(typed("j"));
  EXPECT_EQ(highlighted(state), "beta");
  state.press(typed("j"));
  EXPECT_EQ(highlighted(state), "gamma");
  state.press(typed("k"));
  EXPECT_EQ(highlighted(state), "beta");
  EXPECT_EQ(state.filter(), "");
  // "g" is no movement key, so it goes into the filter and switches the mode off in the same
  // press.
  state.press(typed("g"));
  EXPECT_FALSE(state.viMode());
  EXPECT_EQ(state.filter(), "g");
  // Two presses of Escape cancel out, so the "k" after them is filter text again.
  state.press(escape);
  state.press(escape);
  EXPECT_FALSE(state.viMode());
  state.press(typed("k"));
  EXPECT_EQ(state.filter(), "gk");
}

// The highlight is at index 5 and half the page is 3, so the page starts at index 2, "option 3",
// with three entries on either side of the sixth.
TEST(SelectionState, TenOptionsStandardPageAroundTheSixth) {
  SelectionState state(numbered(10), "option 6", 0);
  auto page = state.page();
  EXPECT_EQ(page.entries, (std::vector<std::string>{"option 3", "option 4", "option 5", "option 6",
                                                    "option 7", "option 8", "option 9"}));
  EXPECT_EQ(page.highlighted, 3u);
}

TEST(SelectionState, PageFollowsTheHighlight) {
  struct Case {
    int options;
    int pageSize;
    int highlight;  // 1-based
    int first;      // 1-based first entry of the page
    std::size_t rows;
  };
  // In {10, 7, 5, 2, 7} the highlight is index 4, so the page starts at 4 - 3 = 1, "option 2". In
  // {10, 4, 9, 7, 4} only one entry lies below index 8, fewer than half of 4, so the page is
  // pinned to the end at 10 - 4 = 6, "option 7". The cases with as many or fewer options than the
  // page holds show the whole list.
  const std::vector<Case> cases = {
      {10, 7, 1, 1, 7}, {10, 7, 3, 1, 7},  {10, 7, 4, 1, 7},  {10, 7, 5, 2, 7}, {10, 7, 7, 4, 7},
      {10, 7, 8, 4, 7}, {10, 7, 10, 4, 7}, {7, 7, 7, 1, 7},   {6, 7, 6, 1, 6},  {10, 4, 3, 1, 4},
      {10, 4, 4, 2, 4}, {10, 4, 9, 7, 4},  {10, 4, 10, 7, 4}, {5, 1, 3, 3, 1},  {5, 2, 1, 1, 2},
      {5, 2, 2, 1, 2},  {5, 2, 5, 4, 2},
  };
  for (const Case& test : cases) {
    auto options = numbered(test.options);
    // Passing the wanted option as the default puts the highlight there without any key presses.
    SelectionState state(options, options[static_cast<std::size_t>(test.highlight - 1)], test.pageSize);
    auto page = state.page();
    std::string label = std::to_string(test.options) + " options, page " + std::to_string(test.pageSize) +
                        ", highlight " + std::to_string(test.highlight);
    // An assertion that ends the test, because the lines below index into the page and need it to
    // have entries.
    ASSERT_EQ(page.entries.size(), test.rows) << label;
    EXPECT_EQ(page.entries.front(), options[static_cast<std::size_t>(test.first - 1)]) << label;
    EXPECT_EQ(page.entries[page.highlighted], options[static_cast<std::size_t>(test.highlight - 1)]) << label;
  }
}

TEST(SelectionState, PageWrapsWithTheHighlight) {
  SelectionState state(numbered(10), "", 0);
  // Up from the first entry wraps to index 9, and the page is pinned to the end at 10 - 7 = 3,
  // "option 4". Down then wraps to index 0 and the page returns to the top.
  state.press(up);
  auto page = state.page();
  EXPECT_EQ(page.entries.front(), "option 4");
  EXPECT_EQ(page.entries[page.highlighted], "option 10");
  state.press(down);
  page = state.page();
  EXPECT_EQ(page.entries.front(), "option 1");
  EXPECT_EQ(page.highlighted, 0u);
}

// The size is checked before it is made unsigned; otherwise -3 would become a huge page and show
// all ten.
TEST(SelectionState, NegativePageSizeMeansTheStandardPage) {
  EXPECT_EQ(SelectionState(numbered(10), "", -3).page().entries.size(), 7u);
}

}  // namespace
}  // namespace kovane::prompt
