/*
 * Flattens the command tree into leaves and writes them as shell code: one function that looks a
 * leaf up by its key and one that gives the flags of the top level or of a group. shellTables and
 * fishTables both start from completionLeaves, so they offer the same words and differ in quoting
 * and in how variables are set. Names and texts are quoted before they are joined into the script.
 * fillTemplate stands apart and puts a text in the place of a marker line.
 */
#include "kovane/packaging/completion_tables.hpp"

#include <stdexcept>

#include "kovane/cli/builtin_items.hpp"
#include "kovane/cli/help_layout.hpp"

namespace kovane::packaging {
namespace {

std::string hintName(command::ValueHint hint) {
  switch (hint) {
    case command::ValueHint::SandboxName:
      return "sandbox";
    case command::ValueHint::DistroVersion:
      return "distro";
    case command::ValueHint::None:
      break;
  }
  return "";
}

// A flag named "detach, d" gives two entries, --detach and -d, with the same usage, takesValue and
// hint.
std::vector<CompletionFlag> completionFlags(const std::vector<command::Flag>& flags) {
  std::vector<CompletionFlag> words;
  for (const command::Flag& flag : flags) {
    if (flag.hidden) continue;
    for (const std::string& name : flag.nameList()) {
      words.push_back({.word = cli::flagWord(name),
                       .usage = cli::flagEntryText(flag),
                       .takesValue = flag.kind != command::Flag::Kind::Bool,
                       .hint = flag.valueHint});
    }
  }
  return words;
}

std::vector<CompletionFlag> levelFlags(bool topLevel) {
  std::vector<command::Flag> flags{cli::helpFlag()};
  if (topLevel) flags.push_back(cli::versionFlag());
  return completionFlags(flags);
}

// Single quotes for bash and zsh: a quote inside ends the quoting, is escaped and reopens it.
std::string shellQuote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Single quotes for fish, inside which a backslash escapes a quote or a backslash.
std::string fishQuote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

using Quote = std::string (*)(std::string_view);

// The values of one variable, each quoted, separated by blanks.
struct Variables {
  // flags and usages run in parallel, one usage for each word at the same index, so a usage shared
  // by two names is repeated. valueFlags and hintedFlags hold just the words that qualify.
  std::vector<std::string> flags, usages, valueFlags, hintedFlags;

  explicit Variables(const std::vector<CompletionFlag>& words) {
    for (const CompletionFlag& flag : words) {
      flags.push_back(flag.word);
      usages.push_back(flag.usage);
      if (flag.takesValue) valueFlags.push_back(flag.word);
      if (flag.hint != command::ValueHint::None) hintedFlags.push_back(flag.word + "=" + hintName(flag.hint));
    }
  }
};

std::string quotedList(const std::vector<std::string>& values, Quote quote) {
  std::string list;
  // No values give the empty text, so a leaf without value flags is written as value_flags=(),
  // which clears what the variable held before.
  for (const std::string& value : values) list += (list.empty() ? "" : " ") + quote(value);
  return list;
}

std::string shellAssignments(const std::vector<CompletionFlag>& words, std::string_view indent) {
  Variables v(words);
  std::string pad(indent);
  return pad + "flags=(" + quotedList(v.flags, shellQuote) + ")\n" + pad + "flag_usages=(" +
         quotedList(v.usages, shellQuote) + ")\n";
}

// The -g makes the variables global; without it fish would make new variables local to the
// function and drop them on return.
std::string fishAssignments(const std::vector<CompletionFlag>& words, std::string_view indent) {
  Variables v(words);
  std::string pad(indent);
  return pad + "set -g __kovane_flags " + quotedList(v.flags, fishQuote) + "\n" + pad +
         "set -g __kovane_flag_usages " + quotedList(v.usages, fishQuote) + "\n";
}

}  // namespace

std::vector<CompletionLeaf> completionLeaves(const command::Command& application) {
  std::vector<CompletionLeaf> leaves;
  for (const command::Command& group : application.subcommands) {
    for (const command::Command& leaf : group.subcommands) {
      // A hidden group takes its leaves with it, even those not hidden themselves.
      if (group.hidden || leaf.hidden) continue;
      CompletionLeaf entry{.argsHint = leaf.argsHint};
      for (const std::string& name : leaf.names()) entry.keys.push_back(group.name + " " + name);
      entry.flags = completionFlags(leaf.flags);
      std::vector<CompletionFlag> help = levelFlags(false);
      entry.flags.insert(entry.flags.end(), help.begin(), help.end());
      leaves.push_back(std::move(entry));
    }
  }
  return leaves;
}

std::string shellTables(const command::Command& application) {
  std::string text = "__kovane_leaf() {\n  case $1 in\n";
  for (const CompletionLeaf& leaf : completionLeaves(application)) {
    Variables v(leaf.flags);
    std::string keys;
    // The keys become alternatives of one case pattern, as in 'box start'|'box go'; the quotes
    // keep the blank inside a key from splitting it.
    for (const std::string& key : leaf.keys) keys += (keys.empty() ? "" : "|") + shellQuote(key);
    text += "  " + keys + ")\n" + shellAssignments(leaf.flags, "    ");
    text += "    value_flags=(" + quotedList(v.valueFlags, shellQuote) + ")\n";
    text += "    hinted_flags=(" + quotedList(v.hintedFlags, shellQuote) + ")\n";
    text += "    args_hint=" + shellQuote(hintName(leaf.argsHint)) + "\n    ;;\n";
  }
  // A key that matched no leaf ends here with status 1. A match ends with an assignment, whose
  // status is 0.
  text += "  *) return 1 ;;\n  esac\n}\n\n";
  text += "__kovane_level_flags() {\n  if (($1 == 0)); then\n" + shellAssignments(levelFlags(true), "    ") +
          "  else\n" + shellAssignments(levelFlags(false), "    ") + "  fi\n}\n";
  return text;
}

std::string fishTables(const command::Command& application) {
  std::string text = "function __kovane_leaf --argument-names key\n    switch $key\n";
  for (const CompletionLeaf& leaf : completionLeaves(application)) {
    Variables v(leaf.flags);
    // fish's case takes its alternatives as separate words, so the keys are joined by blanks and
    // not by bars.
    text += "        case " + quotedList(leaf.keys, fishQuote) + "\n" +
            fishAssignments(leaf.flags, "            ");
    text += "            set -g __kovane_value_flags " + quotedList(v.valueFlags, fishQuote) + "\n";
    text += "            set -g __kovane_hinted_flags " + quotedList(v.hintedFlags, fishQuote) + "\n";
    // fish's set passes on the status before it, so the status of a match is given here.
    text += "            set -g __kovane_args_hint " + fishQuote(hintName(leaf.argsHint)) +
            "\n            return 0\n";
  }
  text += "        case '*'\n            return 1\n    end\nend\n\n";
  text += "function __kovane_level_flags --argument-names depth\n    if test $depth -eq 0\n" +
          fishAssignments(levelFlags(true), "        ") + "    else\n" +
          fishAssignments(levelFlags(false), "        ") + "    end\nend\n";
  return text;
}

std::string fillTemplate(std::string_view text, std::string_view marker, std::string_view replacement) {
  // The line end is part of what is looked for, so a marker followed by other text, or standing at
  // the very end without a line end, is not found. It is removed with the marker, so the
  // replacement has to bring its own.
  std::string line = std::string(marker) + "\n";
  std::size_t at = text.starts_with(line) ? 0 : text.find("\n" + line);
  if (at == std::string_view::npos) throw std::runtime_error("no line \"" + std::string(marker) + "\"");
  if (at > 0) ++at;
  return std::string(text.substr(0, at)) + std::string(replacement) +
         std::string(text.substr(at + line.size()));
}

}  // namespace kovane::packaging
