/*
 * Pins down how command-line words turn into flag values, positional arguments or an error text.
 * Most tests run a table of word lists through rearrangeLeafWords or parseFlags and compare the
 * whole result. The parsing tests share one flag list that holds a text flag, a boolean, a
 * repeatable flag and a secret one. The blanking tests build their words from a mutable
 * ArgumentList instead, so that they can look at its entries again after the parse.
 */
#include "kovane/cli/flag_parser.hpp"

#include <gtest/gtest.h>

#include "kovane/cli/test_argument_list.hpp"

namespace kovane::cli {
namespace {

using Texts = std::vector<std::string>;

// Compares words by text and order alone; the origin that a word carries for blanking plays no
// part here.
Texts textsOf(const std::vector<CommandLineWord>& words) {
  Texts texts;
  for (const auto& word : words) texts.push_back(word.text);
  return texts;
}

TEST(RearrangeLeafWords, MovesLeadingArgumentsBehindTheFlagWords) {
  struct Case {
    Texts words;
    Texts expected;
  };
  // In the case with five words the first flag word is at index 2, so "a" and "b" move to the end.
  // "x" and "c" keep their places behind "-r", which leaves the arguments in the order c, a, b.
  const Case cases[] = {
      {{}, {}},
      {{"name"}, {"name"}},
      {{"name", "--detach"}, {"--detach", "name"}},
      {{"--detach", "name"}, {"--detach", "name"}},
      {{"a", "b", "-r", "x", "c"}, {"-r", "x", "c", "a", "b"}},
      // A flag behind an argument that itself follows a flag stays in place.
      {{"a", "-d", "b", "-x"}, {"-d", "b", "-x", "a"}},
      // A lone "-" is an argument, not the first flag word.
      {{"-", "a"}, {"-", "a"}},
      {{"-", "a", "-d"}, {"-d", "-", "a"}},
      // The search for the first flag word stops at a lone "--".
      {{"a", "--", "-d"}, {"a", "--", "-d"}},
      {{"a", "-d", "--", "b", "-x"}, {"-d", "a", "--", "b", "-x"}},
      {{"--", "a"}, {"--", "a"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textsOf(rearrangeLeafWords(wordsOf(c.words))), c.expected) << ::testing::PrintToString(c.words);
  }
}

// The first name of each flag is the key its values are expected under, so "-r x" shows up as
// "repo". The order matters too: the test for booleans picks "detach" by its index.
std::vector<command::Flag> leafFlags() {
  return {{.names = "repo, r"},
          {.names = "detach, d", .kind = command::Flag::Kind::Bool},
          {.names = "xsl-param", .kind = command::Flag::Kind::TextList},
          {.names = "auth, a", .secret = true}};
}

TEST(ParseFlags, ReadsFlagsInEveryTypedForm) {
  struct Case {
    Texts words;
    std::map<std::string, Texts> values;
    Texts args;
  };
  // The value starts after the first "=" and keeps any later one: "-repo=x=y" gives "x=y". A flag
  // that was not given has no entry in `values`, so the maps compared here hold only what was
  // typed.
  const Case cases[] = {
      {{"-r", "x"}, {{"repo", {"x"}}}, {}},
      {{"--repo", "x"}, {{"repo", {"x"}}}, {}},
      {{"--repo=x"}, {{"repo", {"x"}}}, {}},
      {{"-repo=x=y"}, {{"repo", {"x=y"}}}, {}},
      {{"--r", "x"}, {{"repo", {"x"}}}, {}},
      {{"-r="}, {{"repo", {""}}}, {}},
      // A text flag takes the next word whatever it looks like.
      {{"-r", "-d"}, {{"repo", {"-d"}}}, {}},
      {{"-r", "--", "a"}, {{"repo", {"--"}}}, {"a"}},
      // Booleans take a value only after "=".
      {{"-d", "false"}, {{"detach", {"true"}}}, {"false"}},
      {{"--detach=false"}, {{"detach", {"false"}}}, {}},
      {{"-d=0"}, {{"detach", {"false"}}}, {}},
      {{"-d=T"}, {{"detach", {"true"}}}, {}},
      {{"-d=True"}, {{"detach", {"true"}}}, {}},
      {{"-d=FALSE"}, {{"detach", {"false"}}}, {}},
      // A repeatable flag keeps every value in order, without splitting at commas.
      {{"--xsl-param", "a=1,b=2", "--xsl-param=c=3"}, {{"xsl-param", {"a=1,b=2", "c=3"}}}, {}},
      // Reading stops at the first argument, at a lone "-" and at a lone "--".
      {{"a", "-d"}, {}, {"a", "-d"}},
      {{"-d", "-", "-r", "x"}, {{"detach", {"true"}}}, {"-", "-r", "x"}},
      {{"-d", "--", "-r", "x"}, {{"detach", {"true"}}}, {"-r", "x"}},
      {{"--", "--"}, {}, {"--"}},
  };
  for (const Case& c : cases) {
    FlagParse parse = parseFlags(leafFlags(), wordsOf(c.words));
    // Adds the input words to a failure of any of the three checks below, since the cases have no
    // names.
    SCOPED_TRACE(::testing::PrintToString(c.words));
    EXPECT_EQ(parse.error, "");
    EXPECT_EQ(parse.values, c.values);
    EXPECT_EQ(parse.args, c.args);
  }
}

// The error names the flag as it was typed, not by its first name, and with one dash however many
// were typed: "--repo" is reported as "-repo" and "-r" as "-r". Only a syntax error quotes the
// whole word.
TEST(ParseFlags, RefusesWithTheParserErrorTexts) {
  struct Case {
    Texts words;
    std::string error;
  };
  // The case with raw bytes shows how a value is quoted in the error: quote, backslash, tab, 0x01
  // and the stray byte 0xff are escaped, while the valid two-byte character at the end stays as it
  // is.
  const Case cases[] = {
      {{"--bogus"}, "flag provided but not defined: -bogus"},
      {{"-bogus=1"}, "flag provided but not defined: -bogus"},
      {{"-d", "-x", "a"}, "flag provided but not defined: -x"},
      // Names are matched with their letter case.
      {{"--Repo", "x"}, "flag provided but not defined: -Repo"},
      {{"-r"}, "flag needs an argument: -r"},
      {{"-d", "--repo"}, "flag needs an argument: -repo"},
      {{"--detach=yes"}, "invalid boolean value \"yes\" for -detach: parse error"},
      {{"-d="}, "invalid boolean value \"\" for -d: parse error"},
      {{"-d=tRUE"}, "invalid boolean value \"tRUE\" for -d: parse error"},
      {{"-d= true"}, "invalid boolean value \" true\" for -d: parse error"},
      {{"-d=\"\\\t\x01\xff\xc3\xa9"},
       "invalid boolean value \"\\\"\\\\\\t\\x01\\xff\xc3\xa9\" for -d: parse error"},
      {{"---r", "x"}, "bad flag syntax: ---r"},
      {{"-=x"}, "bad flag syntax: -=x"},
  };
  for (const Case& c : cases) {
    FlagParse parse = parseFlags(leafFlags(), wordsOf(c.words));
    EXPECT_EQ(parse.error, c.error) << ::testing::PrintToString(c.words);
    EXPECT_FALSE(parse.ok());
  }
}

TEST(ParseFlags, TellsWhetherABooleanIsOn) {
  // Copies the flag out of the temporary list, which is gone after this statement.
  const command::Flag detach = leafFlags()[1];
  EXPECT_TRUE(parseFlags(leafFlags(), wordsOf({"-d"})).enabled(detach));
  EXPECT_FALSE(parseFlags(leafFlags(), wordsOf({"-d", "--detach=false"})).enabled(detach));
  // The last value decides, under whichever name it was given: "-d=f" stores "false", then
  // "--detach" stores "true".
  EXPECT_TRUE(parseFlags(leafFlags(), wordsOf({"-d=f", "--detach"})).enabled(detach));
  EXPECT_FALSE(parseFlags(leafFlags(), wordsOf({})).enabled(detach));
}

// The words refer back to the entries of `list`, so it has to outlive the parse that blanks them.
std::vector<CommandLineWord> wordsIn(ArgumentList& list) { return wordsOf(list.argc(), list.argv(), 0); }

TEST(ParseFlags, BlanksASecretValueInTheArgumentListOnceRead) {
  ArgumentList argv({"-r", "repo", "--auth", "user:pass", "-a=u:p", "--auth=x", "-r", "user:pass"});
  FlagParse parse = parseFlags(leafFlags(), wordsIn(argv));
  // Stops the test on a parse error, because the checks below read entries that a failed parse may
  // not hold.
  ASSERT_EQ(parse.error, "");
  // The parsed values are copies taken before the blanking.
  EXPECT_EQ(parse.values.at("auth"), (Texts{"user:pass", "u:p", "x"}));
  EXPECT_EQ(argv.at(1), "repo");
  EXPECT_EQ(argv.at(2), "--auth");
  // One blank for each of the nine characters, so the entry keeps its length.
  EXPECT_EQ(argv.at(3), "         ");
  // With "=" only the part behind it is overwritten; the flag's name stays readable.
  EXPECT_EQ(argv.at(4), "-a=   ");
  EXPECT_EQ(argv.at(5), "--auth= ");
  // Only a secret flag's value is blanked, not an equal text elsewhere.
  EXPECT_EQ(argv.at(7), "user:pass");
}

// Rearranging gives "-a", "user:pass", "name", so the secret is parsed as the second word. It is
// still the third entry of the argument list that must be blanked, which shows that a word keeps
// its origin when it moves.
TEST(ParseFlags, BlanksASecretAfterRearrangement) {
  ArgumentList argv({"name", "-a", "user:pass"});
  FlagParse parse = parseFlags(leafFlags(), rearrangeLeafWords(wordsIn(argv)));
  EXPECT_EQ(parse.values.at("auth"), (Texts{"user:pass"}));
  EXPECT_EQ(parse.args, (Texts{"name"}));
  EXPECT_EQ(argv.at(0), "name");
  EXPECT_EQ(argv.at(2), "         ");
}

// The unknown flag ends the parse before "-a" is reached, and blanking happens only when a value
// is read.
TEST(ParseFlags, LeavesASecretThatWasNotReadInPlace) {
  ArgumentList argv({"--bogus", "-a", "user:pass"});
  EXPECT_FALSE(parseFlags(leafFlags(), wordsIn(argv)).ok());
  EXPECT_EQ(argv.at(2), "user:pass");
}

}  // namespace
}  // namespace kovane::cli
