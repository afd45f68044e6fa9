#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kovane/context/context_fwd.hpp"

namespace kovane::command {

// What a value names, so that shell completion can offer the ones present on this machine.
enum class ValueHint { None, SandboxName, DistroVersion };

struct Flag {
  enum class Kind { Text, Bool, TextList };

  // Every name of the flag, separated by commas: "auth, a".
  std::string names{};
  std::string usage{};
  Kind kind = Kind::Text;
  std::string defaultValue{};
  // A secret's value is blanked in the process's argument list once it is read.
  bool secret = false;
  // Parsed as any other, never listed in help: for what scripts use beyond the documented flags.
  bool hidden = false;
  ValueHint valueHint = ValueHint::None;
  // For a hidden flag: what the manual page's section on extensions says beyond `usage`.
  std::string description{};
  // A flag that stands for an environment variable: when given, the command
  // runs as though the variable held the flag's value.
  std::string environmentVariable{};

  std::vector<std::string> nameList() const;
};

// A variable of the environment that changes what the tool does beyond its documented commands
// (for scripts and CI jobs). The manual page lists it among the extensions.
struct Setting {
  std::string name{};
  std::string usage{};
  // What holds when the variable is unset or empty.
  std::string whenUnset{};
  // Set to the empty text, the variable means something of its own (said in
  // `usage`): `whenUnset` then holds only when it is unset.
  bool emptyIsAValue = false;
};

// The flags and positional arguments of a leaf after parsing.
class ParsedCommand {
 public:
  ParsedCommand() = default;
  ParsedCommand(std::vector<Flag> flags, std::map<std::string, std::vector<std::string>> values,
                std::vector<std::string> args);

  // A text flag by any of its names: its last value, else its default.
  std::string text(std::string_view name) const;
  bool boolean(std::string_view name) const;
  // Every value of a repeatable flag, in command-line order.
  std::vector<std::string> list(std::string_view name) const;
  bool isSet(std::string_view name) const;

  const std::vector<std::string>& args() const { return args_; }
  // The positional argument at `index`, or the empty text.
  std::string arg(std::size_t index) const;

 private:
  const Flag* find(std::string_view name) const;

  std::vector<Flag> flags_;
  // Keyed by the first name of each flag.
  std::map<std::string, std::vector<std::string>> values_;
  std::vector<std::string> args_;
};

using Action = std::function<void(context::Context&, const ParsedCommand&)>;

// What a leaf needs beyond its own flags; the command tree provides it
// (cli/command_tree.cpp), so that no leaf adds or checks it by hand.
enum class Needs {
  // The server's management interface: the credentials flag `--auth, -a` ends the documented
  // flags, followed by the hidden `--remote` and `--auth-file`.
  Remote,
  // A project folder: a current folder without the Gradle wrapper ends the command first.
  ProjectFolder,
};

struct Command {
  std::string name{};
  std::vector<std::string> aliases{};
  std::string usage{};
  std::string category{};
  std::vector<Flag> flags{};
  std::vector<Needs> needs{};
  std::vector<Command> subcommands{};
  Action action{};
  // What help shows for the positional arguments; empty for "[arguments...]".
  std::string argsUsage{};
  // Runs as any other, never listed in its level's help or completion.
  bool hidden = false;
  // What the first positional argument names.
  ValueHint argsHint = ValueHint::None;
  // For a hidden command: what the manual page's section on extensions says beyond `usage`.
  std::string description{};
  // The settings that this command's subtree reads; the manual page lists those of the whole tree once.
  std::vector<Setting> settings{};

  // The name followed by the aliases.
  std::vector<std::string> names() const;
  bool hasName(std::string_view word) const;
};

}  // namespace kovane::command
