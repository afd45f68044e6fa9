#pragma once

#include <string_view>

#include "kovane/context/context.hpp"
#include "kovane/json/json_writer.hpp"

namespace kovane::terminal {

// Results for programs: with KOVANE_CLI_OUTPUT=json, standard output carries
// only the command's result, as one compact JSON document and a line end. No
// spinner, bar or progress line is drawn; warnings and errors stay on standard
// error; the questions are put as plain lines on standard error too.
bool JsonOutput(const platform::Environment& environment);
bool JsonOutput(const context::Context& context);

// A line that tells a person how the command went ("Done"), on standard error;
// left out when results are for programs.
void ProgressLine(const context::Context& context, std::string_view text);

// Prints a command's result: as indented JSON followed by an empty line on
// `stream` (standard error unless the command says otherwise), or, for
// programs, compact on standard output.
template <class T>
void PrintResult(context::Context& context, const T& record, Stream stream = Stream::Err) {
  if (JsonOutput(context)) {
    context.out(json::EncodeCompact(record) + "\n");
  } else {
    json::PrintRecord(context, record, stream);
  }
}

}  // namespace kovane::terminal
