/*
 * Checks the flat TOML records from both sides: the exact text written for a record, and what
 * reading a document does to one. A small Record goes through tomlValues and tomlSlots, so the
 * templates that walk tomlFields are exercised along with the encoder and decoder. The tables of
 * cases cover escaping, key matching, wrong types, syntax errors and the check for characters past
 * ASCII that runs before the parser.
 */
#include "kovane/files/toml_record.hpp"

#include <gtest/gtest.h>

#include <array>

namespace kovane::files {
namespace {

// Mixes both member types a field may have, and a key in capitals, so that order, type and letter
// case can each be told apart.
struct Record {
  std::string Name{};
  std::int64_t PID = 0;
  std::string Note{};

  static constexpr std::array tomlFields{TomlField<Record>{"name", &Record::Name},
                                         TomlField<Record>{"PID", &Record::PID},
                                         TomlField<Record>{"note", &Record::Note}};
};

std::string encode(const Record& record) { return encodeTomlRecord(tomlValues(record)); }

// The slots point into `record`, so a successful decode changes the caller's object directly.
std::string decode(std::string_view document, Record& record) {
  return decodeTomlRecord(document, tomlSlots(record));
}

TEST(TomlRecord, WritesEveryFieldInOrderOneLineEach) {
  EXPECT_EQ(encode({"Sandbox1", 512, "x"}), "name = \"Sandbox1\"\nPID = 512\nnote = \"x\"\n");
  EXPECT_EQ(encode({}), "name = \"\"\nPID = 0\nnote = \"\"\n");
  EXPECT_EQ(encode({"", -7, ""}), "name = \"\"\nPID = -7\nnote = \"\"\n");
}

TEST(TomlRecord, EscapesTextAndReadsItBack) {
  struct Case {
    std::string text;
    std::string written;
  };
  // The bytes of \xc3\xa9 must come through unescaped: the encoder compares them as unsigned, so
  // they do not fall below 0x20 as negative chars would.
  const Case cases[] = {
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"tab\tline\ncr\r", R"("tab\tline\ncr\r")"},
      {"caf\xc3\xa9 'single' #hash", "\"caf\xc3\xa9 'single' #hash\""},
      // Other control characters cannot stand raw in a TOML string.
      {std::string("bell\x07") + "del\x7f", R"("bell\u0007del\u007F")"},
  };
  for (const auto& c : cases) {
    Record record{c.text, 1, ""};
    std::string text = encode(record);
    EXPECT_EQ(text, "name = " + c.written + "\nPID = 1\nnote = \"\"\n") << c.text;
    // Reading back into a fresh record shows that the escapes mean the same to the parser as to
    // the encoder.
    Record back;
    EXPECT_EQ(decode(text, back), "") << c.text;
    EXPECT_EQ(back.Name, c.text);
  }
}

TEST(TomlRecord, MatchesKeysExactlyFirstThenIgnoringCase) {
  struct Case {
    std::string document;
    std::string name;
    std::int64_t pid;
  };
  // A case that leaves a field unnamed expects the starting values `kept` and 5. The `name` under
  // `[table]` counts as unnamed, since keys are looked up in the top-level table alone.
  const Case cases[] = {
      {"pid = 9\n", "kept", 9},
      {"Pid = 9\nNAME = \"upper\"\n", "upper", 9},
      {"pid = 1\nPID = 2\n", "kept", 2},  // the exact key wins over one that only differs in case
      {"other = \"x\"\n[table]\nname = \"nested\"\n", "kept", 5},
      {"", "kept", 5},
      {"# only a comment\n", "kept", 5},
      {"name = 'literal'\n", "literal", 5},
  };
  for (const auto& c : cases) {
    Record record{"kept", 5, ""};
    EXPECT_EQ(decode(c.document, record), "") << c.document;
    EXPECT_EQ(record.Name, c.name) << c.document;
    EXPECT_EQ(record.PID, c.pid) << c.document;
  }
}

TEST(TomlRecord, ReportsSyntaxErrorsAndValuesOfTheWrongType) {
  // The first three do not parse: an unclosed string, a missing key and a key given twice. The
  // other four are valid TOML whose value does not fit its slot; 1.5 is refused rather than
  // rounded, and "512" is not converted.
  const std::string documents[] = {"name = \"open\n", "= 3\n",       "PID = 1\nPID = 2\n", "name = 3\n",
                                   "PID = \"512\"\n", "PID = 1.5\n", "name = [\"a\"]\n"};
  for (const auto& document : documents) {
    Record record;
    EXPECT_NE(decode(document, record), "") << document;
  }
  Record record;
  EXPECT_EQ(decode("PID = \"512\"\n", record), "'PID' holds a string, not an integer");
}

// A damaged file whose table header holds no key is a syntax error, not the end of the process.
TEST(TomlRecord, ReportsTableHeadersWithoutAKey) {
  // All of these are plain ASCII, so they pass the check before the parser, and the error expected
  // below is the parser's own.
  const std::string documents[] = {"[=]\n", "[#]\n", "[.]\n", "name = \"a\"\n[\x08]\n", "[[,]]\n", "[ !]\n"};
  for (const auto& document : documents) {
    Record record;
    std::string error = decode(document, record);
    EXPECT_NE(error.find("expected bare key starting character or string delimiter"), std::string::npos)
        << document << ": " << error;
  }
}

// TOML allows characters past ASCII only in strings and comments; elsewhere they
// are refused before the parser meets them.
TEST(TomlRecord, RefusesCharactersPastAsciiOutsideStringsAndComments) {
  struct Case {
    std::string document;
    std::string error;
  };
  // Columns count characters, not bytes: in the third case the refused one starts at byte offset
  // 12, but the two-byte character before it counts once, giving column 12 rather than 13. Several
  // cases hold quotes or a `#` that open nothing: quotes within a bare word such as `0a` or
  // `8En=`, and a `#` after a date, a blank and a single digit.
  const Case refused[] = {
      {"na\xc3\xa9 = \"x\"\n", "non-ASCII character where TOML allows none (line 1, column 3)"},
      {"name = \"x\"\nPID = 1\xc3\xa9\n", "non-ASCII character where TOML allows none (line 2, column 8)"},
      {"note = \"\xc3\xa9\" \xd2\x96\n", "non-ASCII character where TOML allows none (line 1, column 12)"},
      {"[a\xc3\xa9]\n", "non-ASCII character where TOML allows none (line 1, column 3)"},
      {"name = \"\"\"a\\\"\"\"\"\xc3\xa9\n",
       "non-ASCII character where TOML allows none (line 1, column 17)"},
      {"name=0a\'\'\'\xef\xba\xbf\'\'\'\n", "non-ASCII character where TOML allows none (line 1, column 11)"},
      {"name = { a = 8En=\"\xc3\xa9\" }\n", "non-ASCII character where TOML allows none (line 1, column 19)"},
      {"name = [1, 2\"\xc3\xa9\"]\n", "non-ASCII character where TOML allows none (line 1, column 14)"},
      {"name = 1979-05-27 0# \xc3\xa9\n", "non-ASCII character where TOML allows none (line 1, column 22)"},
      {"name = [1979-05-27 0, \"\xc3\xa9\"]\n",
       "non-ASCII character where TOML allows none (line 1, column 24)"},
      // After a backslash toml++ cannot read them, even where TOML allows them.
      {"name = \"a\\\xc3\xa9\"\n", "non-ASCII character where TOML allows none (line 1, column 11)"},
      {"name = \"\"\"a\\\n  \xc3\xa9\"\"\"\n",
       "non-ASCII character where TOML allows none (line 2, column 3)"},
  };
  for (const auto& [document, error] : refused) {
    Record record;
    EXPECT_EQ(decode(document, record), error) << document;
  }

  struct Kept {
    std::string document;
    std::string name;
  };
  // The counterpart: valid documents that must not be refused. In the third, the escaped quote
  // keeps the next two from closing the string, so three quotes end up in the value. In the sixth,
  // two digits follow the date, so it is a real time and the `#` after it does open a comment.
  const Kept kept[] = {
      {"name = \"Jos\xc3\xa9\" # caf\xc3\xa9\n", "Jos\xc3\xa9"},
      {"name = 'Jos\xc3\xa9'\n", "Jos\xc3\xa9"},
      {"name = \"\"\"\n\xd2\x96 \\\"\"\" \"\xc3\xa9\"\"\"\n", "\xd2\x96 \"\"\" \"\xc3\xa9"},
      {"name = \'\'\'\xc3\xa9 \"\"\" \'\'\'\n", "\xc3\xa9 \"\"\" "},
      {"\"n\xc3\xa9\" = 1\nname = \"\"\n# \xc3\xa9\n", ""},
      {"when = 1979-05-27 07:32:00 # \xc3\xa9\nname = \"\"\n", ""},
      {"name = \"z\"\na = [\n  'x', # \xc3\xa9\n  \"\xc3\xa9\"]\nt = { \"\xc3\xa9\" = 'y' }\n"
       "[ \"\xc3\xa9\" . '\xc3\xa9' ]\n",
       "z"},
  };
  for (const auto& [document, name] : kept) {
    Record record;
    EXPECT_EQ(decode(document, record), "") << document;
    EXPECT_EQ(record.Name, name) << document;
  }
}

}  // namespace
}  // namespace kovane::files
