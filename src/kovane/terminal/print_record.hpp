#pragma once

#include <string>

#include "kovane/json/json_writer.hpp"
#include "kovane/terminal/terminal.hpp"

namespace kovane::terminal {

// Prints an answer record: the indented JSON and a further line end (so an
// empty line follows), written to `stream` in large chunks as it is produced.
template <class T>
void printRecord(Terminal& terminal, const T& value, Stream stream = Stream::Err) {
  constexpr std::size_t chunk = 64 * 1024;
  std::string out;
  bool flushed = false;
  json::JsonWriter writer(out, 4);
  writer.flushInto(
      [&](std::string& text) {
        terminal.write(stream, text);
        text.clear();
        flushed = true;
      },
      chunk);
  json::writeJson(writer, value);
  if (!writer.error().empty() && !flushed) out = "Not a valid JSON: " + writer.error();
  out += writer.error().empty() || flushed ? "\n\n" : "\n";
  terminal.write(stream, out);
}

}  // namespace kovane::terminal
