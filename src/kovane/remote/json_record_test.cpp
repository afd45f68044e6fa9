// Decoding and printing of records, as every answer of the system goes through them.
#include <gtest/gtest.h>

#include <optional>

#include "kovane/json/json_reader.hpp"
#include "kovane/json/json_writer.hpp"
#include "kovane/remote/task.hpp"

namespace kovane::remote {
namespace {

struct Entry {
  std::string Id{};
  json::List<std::string> Branches{};
  KOVANE_FIELDS(Entry, Id, Branches)
};

struct Sample {
  std::string name{};
  std::uint32_t count{};
  std::int64_t delta{};
  bool failed{};
  json::Timestamp when{};
  json::List<Entry> entries{};
  std::map<std::string, std::string> labels{};
  nlohmann::json extra{};
  KOVANE_FIELDS(Sample, name, count, delta, failed, when, entries, labels, extra)
};

TEST(DecodeJson, MatchesKeysWithoutRegardToCaseAtEveryLevelAndIgnoresUnknownOnes) {
  Sample sample;
  std::string error = json::decodeJson(
      R"({"NAME":"n","Count":3,"unknown":{"deep":[1,2,{"x":null}]},"ENTRIES":[{"id":"a","bRaNcHeS":["x","y"]}],
          "When":"2019-03-05T00:00:00.5Z","labels":{"B":"2","a":"1"},"extra":{"k":[true,null,1.5]}})",
      sample);
  ASSERT_EQ(error, "");
  EXPECT_EQ(sample.name, "n");
  EXPECT_EQ(sample.count, 3u);
  EXPECT_EQ(sample.when.text(), "2019-03-05T00:00:00.5Z");
  ASSERT_TRUE(sample.entries);
  ASSERT_EQ(sample.entries->size(), 1u);
  EXPECT_EQ((*sample.entries)[0].Id, "a");
  EXPECT_EQ((*sample.entries)[0].Branches, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(sample.labels, (std::map<std::string, std::string>{{"B", "2"}, {"a", "1"}}));
  EXPECT_EQ(sample.extra, nlohmann::json::parse(R"({"k":[true,null,1.5]})"));
}

TEST(DecodeJson, ExactKeyWinsOverCaseInsensitiveMatchAndLaterKeysOverEarlier) {
  struct Pair {
    std::string id{};
    std::string ID{};
    KOVANE_FIELDS(Pair, id, ID)
  } pair;
  ASSERT_EQ(json::decodeJson(R"({"ID":"upper","id":"lower","Id":"mixed"})", pair), "");
  EXPECT_EQ(pair.ID, "upper");
  EXPECT_EQ(pair.id, "mixed");
}

TEST(DecodeJson, NullLeavesValuesAndMakesListsAbsent) {
  Sample sample;
  sample.name = "kept";
  sample.entries.emplace();
  ASSERT_EQ(json::decodeJson(R"({"name":null,"entries":null,"count":null})", sample), "");
  EXPECT_EQ(sample.name, "kept");
  EXPECT_FALSE(sample.entries);
  ASSERT_EQ(json::decodeJson(R"({"entries":[]})", sample), "");
  ASSERT_TRUE(sample.entries);
  EXPECT_TRUE(sample.entries->empty());
}

TEST(DecodeJson, ReadsOnlyTheFirstValue) {
  TaskResponse response;
  EXPECT_EQ(json::decodeJson(R"({"taskId":"1"} trailing {"taskId":"2"})", response), "");
  EXPECT_EQ(response.TaskId, "1");
}

TEST(DecodeJson, ReportsWrongShapesTypesAndSyntax) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "unexpected end of JSON input"},
      {"  \n", "unexpected end of JSON input"},
      {"<html>", "invalid character '<' looking for beginning of value"},
      {R"({"name":"x",)", "unexpected end of JSON input"},
      {R"({"name" "x"})", "invalid character '\"' after object key"},
      {R"({name:1})", "invalid character 'n' looking for beginning of object key string"},
      {R"({"a":1 "b":2})", "invalid character '\"' after object key:value pair"},
      {"[1 2]", "invalid character '2' after array element"},
      {"[01]", "invalid character '1' after array element"},
      {"[-]", "invalid character ']' in numeric literal"},
      {"[1.]", "invalid character ']' in numeric literal"},
      {"[tru]", "invalid character ']' in literal true (expecting 'e')"},
      {"[\"a\nb\"]", "invalid character '\\n' in string literal"},
      {R"(["\q"])", "invalid character 'q' in string escape code"},
      {R"(["\u12"])", "invalid character in \\u hexadecimal character escape"},
      {"[1,2]", "cannot decode array into the value of type object"},
      {R"({"name":5})", "cannot decode number 5 into name of type string"},
      {R"({"count":-1})", "cannot decode number -1 into count of type uint32"},
      {R"({"count":4294967296})", "cannot decode number 4294967296 into count of type uint32"},
      {R"({"count":1.5})", "cannot decode number 1.5 into count of type uint32"},
      {R"({"failed":"yes"})", "cannot decode string into failed of type bool"},
      {R"({"entries":{"Id":"a"}})", "cannot decode object into entries of type list"},
      {R"({"entries":[{"Id":"a"},{"Branches":[7]}]})",
       "cannot decode number 7 into entries[1].Branches[0] of type string"},
      {R"({"when":"2019-03-05"})", "parsing time \"2019-03-05\" as RFC 3339"},
      {R"({"when":1551744000})", "cannot decode number 1551744000 into when of type timestamp"},
      // A syntax error after a type error is the one reported.
      {R"({"name":5,)", "unexpected end of JSON input"},
  };
  for (const Case& c : cases) {
    Sample sample;
    std::string error = json::decodeJson(c.text, sample);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
  }
}

TEST(DecodeJson, DecodesEscapesAndReplacesWhatIsNotUnicode) {
  struct Case {
    const char* text;
    std::string value;
  };
  const Case cases[] = {
      {R"("plain")", "plain"},
      {R"("q\"b\\s\/ \b\f\n\r\t")", "q\"b\\s/ \b\f\n\r\t"},
      {R"("\u00e9\u20ac")", "\u00e9\u20ac"},
      {R"("\ud83d\ude00")", "\U0001F600"},
      {R"("\ud83d x")", "\uFFFD x"},
      {R"("\ude00")", "\uFFFD"},
      {"\"caf\xc3\xa9 \xff\xc3\"", "caf\u00e9 \uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    std::string value;
    ASSERT_EQ(json::decodeJson(c.text, value), "") << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// Plain text is scanned eight bytes at a time; a special byte must be found
// wherever it falls in a word, also right after another one and near the end.
TEST(JsonStrings, FindSpecialBytesAtEveryOffsetOfTheWordScan) {
  struct Case {
    std::string text;
    std::string printed;
    std::string decoded;
  };
  const Case cases[] = {
      {"\"", "\\\"", "\""},          {"\\", "\\\\", "\\"},           {"\n", "\\n", "\n"},
      {"<", "\\u003c", "<"},         {"&>", "\\u0026\\u003e", "&>"}, {"\u00e9\"", "\u00e9\\\"", "\u00e9\""},
      {"\xff", "\\ufffd", "\uFFFD"},
  };
  for (const Case& c : cases) {
    for (std::size_t before = 0; before < 18; ++before) {
      for (std::size_t after : {0, 1, 7, 8, 9}) {
        auto pad = [&](const std::string& middle) {
          return std::string(before, 'a') + middle + std::string(after, 'z');
        };
        std::string printed;
        json::appendJsonString(printed, pad(c.text));
        EXPECT_EQ(printed, "\"" + pad(c.printed) + "\"") << before << " " << after;
        std::string decoded;
        ASSERT_EQ(json::decodeJson(printed, decoded), "") << printed;
        EXPECT_EQ(decoded, pad(c.decoded)) << printed;
      }
    }
  }
  for (std::size_t before = 0; before < 18; ++before) {
    std::string decoded;
    ASSERT_EQ(json::decodeJson("\"" + std::string(before, 'a') + "\xff" + "z\"", decoded), "");
    EXPECT_EQ(decoded, std::string(before, 'a') + "\uFFFDz") << before;
  }
}

TEST(DecodeJson, ReadsNumbersIntoTheirFieldsTypes) {
  struct Numbers {
    std::int64_t small{};
    std::uint64_t big{};
    double real{};
    nlohmann::json any{};
    KOVANE_FIELDS(Numbers, small, big, real, any)
  } numbers;
  ASSERT_EQ(json::decodeJson(
                R"({"small":-9223372036854775808,"big":18446744073709551615,"real":-1.5e3,"any":[-0,2.5]})",
                numbers),
            "");
  EXPECT_EQ(numbers.small, INT64_MIN);
  EXPECT_EQ(numbers.big, UINT64_MAX);
  EXPECT_EQ(numbers.real, -1500.0);
  EXPECT_EQ(numbers.any, nlohmann::json::parse("[0,2.5]"));
}

TEST(DecodeJson, NumbersBeyondADoubleOr64BitsAreKeptAsTextWholeAndRefusedByTypedFields) {
  struct Case {
    const char* number;
    // What a double field gets; nullopt: refused.
    std::optional<double> real;
  };
  const Case cases[] = {
      {"1e400", std::nullopt},
      {"-1.8e308", std::nullopt},
      {"2E+309", std::nullopt},
      {"1e-400", std::nullopt},
      {"18446744073709551616", 18446744073709551616.0},
      {"-9223372036854775809", -9223372036854775809.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    nlohmann::json kept;
    ASSERT_EQ(json::decodeJson(std::string("[") + c.number + ",{\"n\":" + c.number + "}]", kept), "");
    EXPECT_EQ(json::encodeCompact(kept), std::string("[") + c.number + ",{\"n\":" + c.number + "}]");

    struct Typed {
      double real{};
      std::int64_t whole{};
      KOVANE_FIELDS(Typed, real, whole)
    } typed;
    std::string error = json::decodeJson(std::string(R"({"real":)") + c.number + "}", typed);
    if (c.real) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(typed.real, *c.real);
    } else {
      EXPECT_EQ(error, std::string("cannot decode number ") + c.number + " into real of type number");
    }
    EXPECT_EQ(json::decodeJson(std::string(R"({"whole":)") + c.number + "}", typed),
              std::string("cannot decode number ") + c.number + " into whole of type int64");
  }
}

TEST(DecodeJson, RefusesNestingBeyondTenThousandLevels) {
  nlohmann::json value;
  EXPECT_EQ(json::decodeJson(std::string(10002, '[') + std::string(10002, ']'), value), "exceeded max depth");
  EXPECT_EQ(json::decodeJson(std::string(100, '[') + std::string(100, ']'), value), "");
}

TEST(PrettyPrintJSON, WritesFieldsInDeclaredOrderIndentedByFourBlanks) {
  Sample sample;
  sample.name = "a<b>&c \"q\" \\ \n\t\x01 \xe2\x80\xa8 \xff é";
  sample.count = 4294967295u;
  sample.delta = -5;
  // The absent list prints as null and the empty one as [].
  sample.entries = std::vector<Entry>{{"x", std::nullopt}, {"y", std::vector<std::string>{}}};
  // The map and the free-form object print sorted by key whatever order they were filled in,
  // unlike the record's own fields.
  sample.labels = {{"z", "1"}, {"a", "2"}};
  sample.extra = nlohmann::json::parse(R"({"b":[1,2.5,1e-7,1e21],"a":{}})");
  EXPECT_EQ(json::PrettyPrintJSON(sample),
            "{\n"
            "    \"name\": \"a\\u003cb\\u003e\\u0026c \\\"q\\\" \\\\ \\n\\t\\u0001 \\u2028 \\ufffd é\",\n"
            "    \"count\": 4294967295,\n"
            "    \"delta\": -5,\n"
            "    \"failed\": false,\n"
            "    \"when\": \"0001-01-01T00:00:00Z\",\n"
            "    \"entries\": [\n"
            "        {\n"
            "            \"Id\": \"x\",\n"
            "            \"Branches\": null\n"
            "        },\n"
            "        {\n"
            "            \"Id\": \"y\",\n"
            "            \"Branches\": []\n"
            "        }\n"
            "    ],\n"
            "    \"labels\": {\n"
            "        \"a\": \"2\",\n"
            "        \"z\": \"1\"\n"
            "    },\n"
            "    \"extra\": {\n"
            "        \"a\": {},\n"
            "        \"b\": [\n"
            "            1,\n"
            "            2.5,\n"
            "            1e-7,\n"
            "            1e+21\n"
            "        ]\n"
            "    }\n"
            "}\n");
}

TEST(PrettyPrintJSON, ReportsValuesThatCannotBeEncoded) {
  EXPECT_EQ(json::PrettyPrintJSON(nlohmann::json(std::nan(""))), "Not a valid JSON: unsupported value: NaN");
}

// A long text written through a sink goes out in slices; what they add up to
// is exactly the text written whole, also where a slice would end inside a
// UTF-8 sequence, an escape or an invalid byte.
TEST(JsonWriter, ALongTextWrittenInSlicesIsTheTextWrittenWhole) {
  const std::string tails[] = {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\"\\<", "\xff\xc3", "\n\x01"};
  for (const std::string& tail : tails) {
    for (std::size_t before = 1; before <= 8; ++before) {
      const std::string text = std::string(64 - before, 'a') + tail + std::string(100, 'b') + tail;
      std::string whole;
      json::appendJsonString(whole, text);

      std::string out;
      std::string sent;
      json::JsonWriter writer(out, 0);
      writer.flushInto(
          [&](std::string& slice) {
            sent += slice;
            slice.clear();
          },
          64);
      writer.string(text);
      sent += out;
      EXPECT_EQ(sent, whole) << before << " " << tail.size();
    }
  }
}

TEST(EncodeRequestBody, IsCompactWithSortedKeysEscapesAndOneLineEnd) {
  nlohmann::json body = {{"name", "a<b"}, {"includeVersions", false}, {"maxAge", "3"}, {"Z", nullptr}};
  EXPECT_EQ(json::encodeRequestBody(body),
            "{\"Z\":null,\"includeVersions\":false,\"maxAge\":\"3\",\"name\":\"a\\u003cb\"}\n");
}

TEST(RecordRoundTrip, TaskStatusPrintsWhatItRead) {
  TaskStatus status;
  ASSERT_EQ(json::decodeJson(R"({"id":"7","state":"FINISHED","startTime":"2021-03-04T05:06:07.120+01:00",
                           "progress":{"current":2,"total":3,"info":"{\"a\":1}"}})",
                             status),
            "");
  EXPECT_EQ(
      json::encodeCompact(status),
      R"({"Id":"7","Description":"","Name":"","State":"FINISHED","Application":"","User":"",)"
      R"("StartTime":"2021-03-04T05:06:07.12+01:00","Progress":{"Current":2,"Total":3,"Info":"{\"a\":1}"}})");
}

}  // namespace
}  // namespace kovane::remote
