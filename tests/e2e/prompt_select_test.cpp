/*
 * Drives the selection prompt on a pseudo-terminal, sending the bytes a keyboard would and
 * comparing the escape codes and text that come back. A test starts the driver, waits until the
 * list is drawn, types keys, accepts or interrupts, and then checks the answer on standard error.
 * Small builder functions spell out the expected rows, so that highlight, paging and the erasing
 * of old rows can be checked byte for byte. Several tests also check that the terminal modes are
 * put back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "e2e/prompt_driver.hpp"
#include "support/escape_codes.hpp"

namespace kovane::testing {
namespace {

const std::string hint = "  \x1b[36m[Use arrows to move, type to filter]\x1b[0m\r\n";

// The highlighted row, bold cyan behind `> `. The other rows carry two spaces instead, so an
// option starts in the third column either way, which matters wherever row widths are counted.
std::string focused(const std::string& option) { return "\x1b[1;36m> " + option + "\x1b[0m\r\n"; }
std::string other(const std::string& option) { return "\x1b[1;39m  " + option + "\x1b[0m\r\n"; }
// The single line that replaces the list once a choice is made, with the answer in cyan.
std::string answered(const std::string& message, const std::string& answer) {
  return qMark + "\x1b[1m" + message + "\x1b[0m \x1b[36m" + answer + "\x1b[0m\r\n";
}

class SelectPromptTest : public PromptDriverTest {
 protected:
  // The default is the middle option, so one step up and one step down give different answers, and
  // two steps either way wrap around.
  std::unique_ptr<PtySession> startGreek() {
    return start({"select", "Pick one", "--default", "beta", "alpha", "beta", "gamma"});
  }
};

TEST_F(SelectPromptTest, DrawsTheListInRawModeAndAnswersTheDefault) {
  auto session = startGreek();
  ASSERT_TRUE(session->waitFor("gamma\x1b[0m\r\n")) << session->output();
  // The whole output is compared, so a stray code or a second drawing would fail the test.
  EXPECT_EQ(session->output(), hideCursor + qMark + "\x1b[1mPick one\x1b[0m" + hint + other("alpha") +
                                   focused("beta") + other("gamma"));
  termios raw = session->terminalModes();
  // With these flags off the prompt receives single keys unechoed, and Ctrl+C arrives as a byte
  // instead of a signal.
  EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | ISIG));

  session->send("\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "answer: beta\n");
  // The cursor goes up four rows, one for the question and three for the options, and everything
  // from there down is erased before the answered line is written. The cursor is shown again last.
  EXPECT_EQ(session->output(), hideCursor + qMark + "\x1b[1mPick one\x1b[0m" + hint + other("alpha") +
                                   focused("beta") + other("gamma") + "\r\x1b[4A\x1b[J" +
                                   answered("Pick one", "beta") + showCursor);
  expectModesRestored(*session);
}

TEST_F(SelectPromptTest, KeysAsTheTerminalSendsThem) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::string answer;
  };
  // The highlight starts on beta. Up twice goes to alpha and then wraps to gamma; Ctrl+N twice and
  // Ctrl+P three times go gamma, alpha, gamma, beta, alpha. In the backspace 127 case the third
  // one finds an empty filter and changes nothing, so `h` leaves alpha alone. Clearing a filter
  // that had dropped beta puts the highlight on alpha, which is why up then gives gamma and down
  // gives beta.
  const std::vector<Case> cases = {
      {"down arrow", {"\x1b[B"}, "gamma"},
      {"down arrow in application mode", {"\x1bOB"}, "gamma"},
      {"up arrow wraps", {"\x1b[A", "\x1bOA"}, "gamma"},
      {"down arrow wraps", {"\x1b[B", "\x1b[B"}, "alpha"},
      {"ctrl+n and ctrl+p", {"\x0e", "\x0e", "\x10", "\x10", "\x10"}, "alpha"},
      {"esc then j and k", {"\x1b", "j", "j", "k", "k", "k"}, "alpha"},
      {"esc twice leaves vi mode", {"\x1b", "\x1b", "p"}, "alpha"},
      {"filter", {"a", "m"}, "gamma"},
      {"backspace 127", {"g", "z", "\x7f", "\x7f", "\x7f", "h"}, "alpha"},
      {"backspace 8", {"b", "x", "\x08"}, "beta"},
      {"ctrl+w clears the filter", {"x", "y", "\x17", "\x1b[A"}, "gamma"},
      {"ctrl+x clears the filter", {"g", "\x18", "\x1b[B"}, "beta"},
      {"other keys change nothing", {"\t", "\x1b[C", "\x1b[3~"}, "beta"},
  };
  for (const Case& c : cases) {
    auto session = startGreek();
    ASSERT_TRUE(session->waitFor("gamma")) << c.name;
    // Waiting for a redraw after each key keeps a lone Esc from joining the next key into one
    // sequence.
    typeKeys(*session, c.keys);
    session->send("\r");
    EXPECT_EQ(session->wait(), 0) << c.name;
    EXPECT_EQ(session->error(), "answer: " + c.answer + "\n") << c.name;
    EXPECT_TRUE(session->output().ends_with(answered("Pick one", c.answer) + showCursor)) << c.name;
    expectModesRestored(*session);
  }
}

TEST_F(SelectPromptTest, AnEscTypedAloneIsTheEscKeyAndTheKeysAfterItAreKept) {
  auto session = start({"select", "Tree", "Oak", "Olive"});
  ASSERT_TRUE(session->waitFor("Olive"));
  // `\x1bO` is also how an arrow key begins in application mode, so the pauses are what mark Esc
  // as a key of its own. Were the three bytes read as one sequence, the filter would stay empty
  // and Oak would be the answer.
  for (const char* key : {"\x1b", "O", "l"}) {
    session->send(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  session->send("\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "answer: Olive\n");
}

TEST_F(SelectPromptTest, TheFilterIgnoresLetterCaseInEveryScript) {
  struct Case {
    std::string typed;
    std::string answer;
  };
  // The typed text differs in case from the option it must find, in Latin and in Greek. The last
  // pair needs the capital ẞ to match the small ß.
  const std::vector<Case> cases = {{"ä", "Ärger"}, {"É", "été"}, {"ΣΟΦ", "σοφός"}, {"STRAẞE", "straße"}};
  for (const Case& c : cases) {
    // Oak comes first and matches none of the typed texts, so a filter that was ignored would give
    // the wrong answer.
    auto session = start({"select", "Word", "Oak", "Ärger", "été", "σοφός", "straße"});
    ASSERT_TRUE(session->waitFor("straße"));
    typeKeys(*session, {c.typed});
    session->send("\r");
    EXPECT_EQ(session->wait(), 0) << c.typed;
    EXPECT_EQ(session->error(), "answer: " + c.answer + "\n") << c.typed;
  }
}

TEST_F(SelectPromptTest, RedrawsEraseTheRowsTheListTakesInTerminalColumns) {
  struct Case {
    const char* name;
    std::string option;
    int columns;
    std::string erase;  // the question, the option's rows, the other option, the cursor's row
  };
  std::string ideographs;
  for (int count = 0; count < 50; ++count) ideographs += "中";
  std::string accented = "e";
  for (int count = 0; count < 90; ++count) accented += "\u0301";
  // Fifty ideographs take 100 columns and the marker two more, so at a width of 100 the option
  // needs two rows: 1 + 2 + 1 makes 4. The accented e with its 90 marks takes one column and stays
  // on one row, which makes 3. Counting bytes or characters would erase the wrong number of rows.
  const std::vector<Case> cases = {
      {"wide characters take two columns", ideographs, 100, "\r\x1b[4A\x1b[J"},
      {"combining marks take none", accented, 80, "\r\x1b[3A\x1b[J"},
  };
  for (const Case& c : cases) {
    auto session = start({"select", "Pick", c.option, "b"}, {}, c.columns);
    ASSERT_TRUE(session->waitFor("  b")) << c.name;
    session->send("\x1b[B");
    // The question mark must follow the erase directly, which ties the row count to the redraw and
    // not to some later output.
    ASSERT_TRUE(session->waitFor(c.erase + qMark)) << c.name << ": " << session->output();
    session->send("\r");
    EXPECT_EQ(session->wait(), 0) << c.name;
    EXPECT_EQ(session->error(), "answer: b\n") << c.name;
  }
}

TEST_F(SelectPromptTest, EnterLineFeedAndCtrlDAccept) {
  // The prompt reads raw keys, so Ctrl+D arrives as the byte 4 and accepts the highlighted option
  // instead of ending the input.
  for (const char* accept : {"\r", "\n", "\x04"}) {
    auto session = startGreek();
    ASSERT_TRUE(session->waitFor("gamma"));
    typeKeys(*session, {"\x1b[B"});
    session->send(accept);
    EXPECT_EQ(session->wait(), 0);
    EXPECT_EQ(session->error(), "answer: gamma\n");
  }
}

TEST_F(SelectPromptTest, FilterIsShownAndNarrowsTheList) {
  auto session = startGreek();
  ASSERT_TRUE(session->waitFor("gamma"));
  // All three options contain an a, so the list stays whole and the highlight stays on beta. After
  // the M, gamma alone contains `am` and takes the highlight.
  typeKeys(*session, {"A"});
  ASSERT_TRUE(session->waitFor("\x1b[1mA\x1b[0m" + hint + other("alpha") + focused("beta") + other("gamma")))
      << session->output();
  typeKeys(*session, {"M"});
  ASSERT_TRUE(session->waitFor("\x1b[1mAM\x1b[0m" + hint + focused("gamma"))) << session->output();
  session->send("\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "answer: gamma\n");
  // The answered form erases the question and the one entry left.
  EXPECT_TRUE(session->output().ends_with(focused("gamma") + "\r\x1b[2A\x1b[J" +
                                          answered("Pick one", "gamma") + showCursor));
}

TEST_F(SelectPromptTest, CtrlCInterruptsAndRestoresTheTerminal) {
  auto session = startGreek();
  ASSERT_TRUE(session->waitFor("gamma"));
  typeKeys(*session, {"\x1b[B"});
  // In raw mode this byte raises no signal. The prompt has to recognise it, redraw the question
  // without an answer and put the terminal back itself, and the driver still ends with status 0.
  session->send("\x03");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "error: interrupt\n");
  EXPECT_TRUE(session->output().ends_with("\x1b[J" + qMark + "\x1b[1mPick one\x1b[0m \r\n" + showCursor))
      << session->output();
  expectModesRestored(*session);
}

TEST_F(SelectPromptTest, ShowsThePageAroundTheHighlight) {
  std::vector<std::string> args{"select", "Version", "--default", "v6"};
  for (int index = 1; index <= 10; ++index) args.push_back("v" + std::to_string(index));
  auto session = start(args);
  std::string page = hint;
  // The page holds seven of the ten options, with three on either side of the highlighted v6.
  for (int index = 3; index <= 9; ++index) {
    std::string option = "v" + std::to_string(index);
    page += index == 6 ? focused(option) : other(option);
  }
  ASSERT_TRUE(session->waitFor(page)) << session->output();
  EXPECT_EQ(session->output().find("v10"), std::string::npos);
  // Three steps down reach v9. Three more options below it would need a v12, so the page stops at
  // the end of the list and shows v4 to v10.
  typeKeys(*session, {"\x1b[B", "\x1b[B", "\x1b[B"});
  ASSERT_TRUE(session->waitFor(other("v4") + other("v5") + other("v6") + other("v7") + other("v8") +
                               focused("v9") + other("v10")))
      << session->output();
  session->send("\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "answer: v9\n");
}

TEST_F(SelectPromptTest, OnADumbTerminalTheListIsNumbered) {
  // Without a default the first option is the one an empty answer selects. The terminal stays in
  // line mode, so the digit has to be followed by Enter.
  auto session = start({"select", "Pick one", "alpha", "beta", "gamma"}, {{"TERM", "dumb"}});
  ASSERT_TRUE(session->waitFor("(empty for alpha): "));
  session->send("2\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "answer: beta\n");
  // The typed answer is echoed by the terminal itself.
  EXPECT_EQ(session->output(),
            "? Pick one \r\n  1) alpha\r\n  2) beta\r\n  3) gamma\r\n"
            "Answer with a number from 1 to 3 (empty for alpha): 2\r\n");
  expectModesRestored(*session);
}

TEST_F(SelectPromptTest, NoColorKeepsTheArrowKeysWithoutColour) {
  auto session = start({"select", "Pick one", "alpha", "beta"}, {{"NO_COLOR", "1"}});
  // The highlight is carried by `> ` alone here.
  const std::string list = "? Pick one  [Use arrows to move, type to filter]\r\n> alpha\r\n  beta\r\n";
  ASSERT_TRUE(session->waitFor(list)) << session->output();
  typeKeys(*session, {"\x1b[B"});
  session->send("\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "answer: beta\n");
  // Without colour the codes that move the cursor, erase rows and hide the cursor are still sent.
  // Three rows are erased each time: the question and two options.
  EXPECT_EQ(session->output(),
            hideCursor + list + "\r\x1b[3A\x1b[J" +
                "? Pick one  [Use arrows to move, type to filter]\r\n  alpha\r\n> beta\r\n" +
                "\r\x1b[3A\x1b[J? Pick one beta\r\n" + showCursor);
  expectModesRestored(*session);
}

TEST_F(SelectPromptTest, ALowTerminalGetsAShorterPage) {
  std::vector<std::string> args{"select", "Version"};
  for (int index = 1; index <= 10; ++index) args.push_back("v" + std::to_string(index));
  auto session = start(args, {}, 80, 6);
  // Six rows: the question, four entries and the row the cursor ends on.
  ASSERT_TRUE(session->waitFor(focused("v1") + other("v2") + other("v3") + other("v4"))) << session->output();
  // Up from the first entry wraps to the last, so the page jumps from v1 to v4 straight to v7 to
  // v10.
  session->send("\x1b[A");
  // Five rows up: the question and the four entries of the shorter page.
  ASSERT_TRUE(session->waitFor("\r\x1b[5A\x1b[J")) << session->output();
  ASSERT_TRUE(session->waitFor(other("v7") + other("v8") + other("v9") + focused("v10")))
      << session->output();
  session->send("\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "answer: v10\n");
  // An entry between the two pages was not drawn on the way.
  EXPECT_EQ(session->output().find("v5"), std::string::npos);
}

TEST_F(SelectPromptTest, EntriesThatWrapLeaveRoomForFewerOfThem) {
  std::vector<std::string> args{"select", "Path"};
  // Sixty letters and the two columns of the marker make 62, more than one row of fifty.
  for (char letter : std::string("abcde")) args.push_back(std::string(60, letter));
  // Fifty columns: each entry takes two rows, so six rows hold two of them.
  auto session = start(args, {}, 50, 6);
  ASSERT_TRUE(session->waitFor(std::string(60, 'b'))) << session->output();
  session->send("\x1b[B");
  // One row for the question and two for each of the two entries make five.
  ASSERT_TRUE(session->waitFor("\r\x1b[5A\x1b[J")) << session->output();
  session->send("\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "answer: " + std::string(60, 'b') + "\n");
  // The second entry was already on the page, so moving to it must not scroll the third into view.
  EXPECT_EQ(session->output().find(std::string(60, 'c')), std::string::npos) << session->output();
}

TEST_F(SelectPromptTest, AnEmptyNoColorLeavesColourOn) {
  // A variable that is set but empty counts as not set.
  auto session = start({"select", "Pick one", "alpha", "beta"}, {{"NO_COLOR", ""}});
  ASSERT_TRUE(session->waitFor(focused("alpha") + other("beta"))) << session->output();
  session->send("\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "answer: alpha\n");
}

}  // namespace
}  // namespace kovane::testing
