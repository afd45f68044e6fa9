#pragma once

#include <string>
#include <string_view>

#include "kovane/command/command.hpp"

namespace kovane::cli {

// Lines holding a tab are list entries: a name part, a tab, a text part. Within
// each run of consecutive entry lines the tab becomes blanks, so that every text
// part starts two columns after the end of the run's longest name part.
std::string alignEntries(std::string_view text);

// A flag's name as typed: "-a" for a one-letter name, "--auth" for a longer one.
std::string flagWord(std::string_view name);

// A flag's names as help lists them: "--auth value, -a value", "--help, -h".
std::string flagEntryName(const command::Flag& flag);

// A flag's usage text as help lists it, with the default of a text flag that has one.
std::string flagEntryText(const command::Flag& flag);

// A command's usage line: "kovane repo list [command options] [arguments...]".
// `fullName` is the invocation name followed by the command's path.
std::string commandUsageLine(const command::Command& command, std::string_view fullName);

// The top level: identity, usage line, commands by category, global options.
// `application.subcommands` are the groups; the help command is added here.
std::string applicationLayout(const command::Command& application, std::string_view invocationName);

// A single command: its usage text, usage line, category and own flags.
// `fullName` is the invocation name followed by the command's path.
std::string commandLayout(const command::Command& command, std::string_view fullName);

// A group: its usage text, usage line, sub-commands and the help flag.
std::string groupLayout(const command::Command& group, std::string_view fullName);

}  // namespace kovane::cli
