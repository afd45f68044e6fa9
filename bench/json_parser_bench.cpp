// Decodes one answer file into the dump records many times, with the tool's own
// JSON tokenizer and with simdjson's DOM parser feeding the same record builder,
// and prints the median time of each. Built and run by bench/json_parser.sh.
//
// The record builder lives in the reader's source file, which is included here so
// that both tokenizers fill the records through exactly the same code.
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kovane/commands/dump/dump_records.hpp"
#include "kovane/json/json_reader.cpp"

namespace {

using kovane::commands::dump::NewDumpResponse;
using kovane::json::detail::Decoder;
using kovane::json::detail::Slot;

// Takes each event and drops it, so a run with this handler times the tokenizer alone, without the
// cost of filling records. JsonParser gets the handler as a template argument, so the names and
// parameter types here have to fit the calls it makes.
struct NullHandler {
  void null() {}
  void boolean(bool) {}
  void number_integer(std::int64_t) {}
  void number_unsigned(std::uint64_t) {}
  void number_float(double, std::string_view) {}
  void number_beyond_range(std::string_view) {}
  void string(std::string&) {}
  void key(std::string_view) {}
  void start_object() {}
  void end_object() {}
  void start_array() {}
  void end_array() {}
};

// Replays a simdjson DOM as the events the tool's tokenizer sends.
void replay(simdjson::dom::element element, Decoder& decoder) {
  using Type = simdjson::dom::element_type;
  switch (element.type()) {
    case Type::ARRAY: {
      decoder.start_array();
      // The case label has already settled the element's type, so value_unsafe can skip the error
      // check here and in the cases below.
      simdjson::dom::array array = element.get_array().value_unsafe();
      for (auto child : array) replay(child, decoder);
      decoder.end_array();
      break;
    }
    case Type::OBJECT: {
      decoder.start_object();
      simdjson::dom::object object = element.get_object().value_unsafe();
      for (auto field : object) {
        // The key goes out right before the events of its value, in the order the text holds them;
        // nested values recurse between start_object and end_object.
        decoder.key(field.key);
        replay(field.value, decoder);
      }
      decoder.end_object();
      break;
    }
    case Type::INT64:
      decoder.number_integer(element.get_int64().value_unsafe());
      break;
    case Type::UINT64:
      decoder.number_unsigned(element.get_uint64().value_unsafe());
      break;
    case Type::DOUBLE:
      // The DOM keeps the converted double and not its digits, so the source text is passed empty.
      decoder.number_float(element.get_double().value_unsafe(), {});
      break;
    case Type::STRING: {
      // The DOM hands out a view, while string() wants a mutable std::string, so each text is
      // copied and the copy counts in the simdjson time.
      std::string text(element.get_string().value_unsafe());
      decoder.string(text);
      break;
    }
    case Type::BOOL:
      decoder.boolean(element.get_bool().value_unsafe());
      break;
    case Type::NULL_VALUE:
      decoder.null();
      break;
  }
}

template <class Run>
double medianMilliseconds(Run&& run) {
  std::vector<double> times;
  for (int i = 0; i < 41; ++i) {
    auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  // Only the middle element has to be in its sorted place: with 41 times that is index 20, with 20
  // values on either side, so a few slow runs don't move the result.
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ANSWER.json\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::stringstream buffer;
  buffer << file.rdbuf();
  const std::string text = buffer.str();
  // simdjson may read a little past the end of its input, so it needs a padded copy, made here
  // outside the timed runs.
  const simdjson::padded_string padded(text);
  // Shared by all simdjson runs, so its buffers are reused. It also owns the parsed DOM, which the
  // next parse overwrites.
  simdjson::dom::parser parser;

  std::size_t repositories = 0;
  double ownTokens = medianMilliseconds([&] {
    NullHandler handler;
    kovane::json::JsonParser<NullHandler>(text, handler).run();
  });
  double ownRecords = medianMilliseconds([&] {
    // A fresh response for each run; its destruction falls inside the timed call too.
    NewDumpResponse response;
    auto error = kovane::json::decodeJson(text, response);
    repositories = kovane::json::countOf(response.repositories);
    if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
  });
  // This builds the whole DOM, whereas the tool's own tokenizer only sends events.
  double simdTokens = medianMilliseconds([&] { (void)parser.parse(padded); });
  double simdRecords = medianMilliseconds([&] {
    NewDumpResponse response;
    auto root = parser.parse(padded).value_unsafe();
    using kovane::json::detail::opsFor;
    // The slot points at response, which therefore has to outlive the decoder.
    Decoder decoder(Slot{&response, opsFor<NewDumpResponse>()});
    replay(root, decoder);
  });
  std::printf("%zu bytes, %zu repositories; median of 41 runs\n", text.size(), repositories);
  std::printf("  tokenize only:         own %.2f ms   simdjson DOM %.2f ms\n", ownTokens, simdTokens);
  std::printf("  decode into records:   own %.2f ms   simdjson DOM + same builder %.2f ms\n", ownRecords,
              simdRecords);
  return 0;
}
