#pragma once

#include <string_view>

#include "kovane/json/json_writer.hpp"
#include "kovane/platform/environment.hpp"
#include "kovane/terminal/print_record.hpp"
#include "kovane/terminal/terminal.hpp"

namespace kovane::terminal {

// Results for programs: with KOVANE_CLI_OUTPUT=json, standard output carries
// only the command's result, as one compact JSON document and a line end. No
// spinner, bar or progress line is drawn; warnings and errors stay on standard
// error; the questions are put as plain lines on standard error too.
bool jsonOutput(const platform::Environment& environment);

// A line that tells a person how the command went ("Done"), on standard error;
// left out when results are for programs.
void progressLine(Terminal& terminal, const platform::Environment& environment, std::string_view text);

// Prints a command's result: as indented JSON followed by an empty line on
// `stream` (standard error unless the command says otherwise), or, for
// programs, compact on standard output.
template <class T>
void printResult(Terminal& terminal, const platform::Environment& environment, const T& record,
                 Stream stream = Stream::Err) {
  if (jsonOutput(environment)) {
    // Written as it is produced, so that a result of many megabytes is not held whole once more.
    constexpr std::size_t chunk = 64 * 1024;
    std::string out;
    json::JsonWriter writer(out, 0);
    writer.flushInto(
        [&](std::string& text) {
          terminal.write(Stream::Out, text);
          text.clear();
        },
        chunk);
    json::writeJson(writer, record);
    out += '\n';
    terminal.write(Stream::Out, out);
  } else {
    printRecord(terminal, record, stream);
  }
}

}  // namespace kovane::terminal
