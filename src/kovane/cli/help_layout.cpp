// The help pages are laid out by hand: their exact bytes (indentation, blank
// lines, alignment) are what users and scripts see, and no command-line library
// produces this layout.
#include "kovane/cli/help_layout.hpp"

#include <algorithm>
#include <map>

#include "kovane/cli/application_identity.hpp"
#include "kovane/cli/builtin_items.hpp"
#include "kovane/terminal/text_columns.hpp"

namespace kovane::cli {
namespace {

// The separator is added only once the result holds some text, so an empty list gives an empty
// text and nothing leads or trails.
std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string result;
  for (const std::string& part : parts) {
    if (!result.empty()) result += separator;
    result += part;
  }
  return result;
}

// The tab marks where alignEntries puts the padding, so an entry must pass through it before it is
// shown. The line end is needed as well, to keep two entries from becoming one line.
std::string commandEntry(const command::Command& command) {
  return "     " + join(command.names(), ", ") + "\t" + command.usage + "\n";
}

std::string flagEntry(const command::Flag& flag) {
  return "   " + flagEntryName(flag) + "\t" + flagEntryText(flag) + "\n";
}

}  // namespace

// Works in two passes: the text is cut into lines, then each run of entry lines is measured and
// written. The lines are views into `text`, so nothing is copied before the result is built.
std::string alignEntries(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    // Each line keeps its line end, so the lines can be joined again unchanged: "ab\nc" gives
    // "ab\n" and "c".
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  std::string result;
  for (std::size_t first = 0; first < lines.size();) {
    // A line without a tab is copied as it is and separates two runs, so a long name in one list
    // does not widen the next.
    if (lines[first].find('\t') == std::string_view::npos) {
      result += lines[first++];
      continue;
    }
    std::size_t last = first;
    std::size_t width = 0;
    // The whole run is measured before any of it is written, since its longest name part may stand
    // on the last line. Widths are in terminal columns, not bytes.
    for (; last < lines.size() && lines[last].find('\t') != std::string_view::npos; ++last) {
      width = std::max(width, terminal::textColumns(lines[last].substr(0, lines[last].find('\t'))));
    }
    for (; first < last; ++first) {
      std::string_view line = lines[first];
      std::size_t tab = line.find('\t');
      result += line.substr(0, tab);
      // With the name parts "  a" and "  long" the width is 6: the first gets 6 + 2 - 3 = 5
      // blanks, the second 2. The width is at least that of every line in the run, so the unsigned
      // subtraction cannot wrap.
      result.append(width + 2 - terminal::textColumns(line.substr(0, tab)), ' ');
      // Only the first tab of a line is replaced; a later one belongs to the text part and stays.
      result += line.substr(tab + 1);
    }
  }
  return result;
}

std::string flagWord(std::string_view name) { return (name.size() == 1 ? "-" : "--") + std::string(name); }

std::string flagEntryName(const command::Flag& flag) {
  std::vector<std::string> names;
  for (const std::string& name : flag.nameList()) {
    std::string entry = flagWord(name);
    // Repeated after each name, not once at the end. A boolean goes without it, as it takes a
    // value only after "=".
    if (flag.kind != command::Flag::Kind::Bool) entry += " value";
    names.push_back(entry);
  }
  return join(names, ", ");
}

std::string flagEntryText(const command::Flag& flag) {
  std::string text = flag.usage;
  // A boolean's default is left out even when one is filled in.
  if (flag.kind != command::Flag::Kind::Bool && !flag.defaultValue.empty())
    text += " (default: \"" + flag.defaultValue + "\")";
  return text;
}

std::string commandUsageLine(const command::Command& command, std::string_view fullName) {
  std::string line(fullName);
  // Hidden flags do not count: a command with nothing but hidden ones shows no "[command
  // options]", in line with commandLayout, which then leaves out its OPTIONS section.
  if (std::any_of(command.flags.begin(), command.flags.end(),
                  [](const command::Flag& flag) { return !flag.hidden; })) {
    line += " [command options]";
  }
  return line + " " + (command.argsUsage.empty() ? "[arguments...]" : command.argsUsage);
}

std::string applicationLayout(const command::Command& application, std::string_view invocationName) {
  std::string page = "\n";
  page += std::string(displayName) + " v." + std::string(version) + "\n";
  page += application.usage + "\n\nUSAGE:\n   ";
  page += std::string(invocationName) + " [global options] command [command options] [arguments...]\n";
  page += "\nCOMMANDS:\n";

  // The commands are listed where they stand, not copied with their whole trees.
  const command::Command help = helpCommand();
  std::vector<const command::Command*> listed;
  for (const command::Command& command : application.subcommands) listed.push_back(&command);
  // Added last, so it ends the list of its category; each category keeps the order of insertion.
  // The pointer is to a local, which lives until the page is built.
  listed.push_back(&help);
  // The uncategorised commands come first: the empty name sorts before any other.
  std::map<std::string, std::vector<const command::Command*>> categories;
  for (const command::Command* command : listed) {
    // The check comes before the map access, because operator[] creates the category. A category
    // with only hidden commands therefore gets no heading.
    if (!command->hidden) categories[command->category].push_back(command);
  }
  for (const auto& [category, commands] : categories) {
    if (!category.empty()) page += "   \n" + category + ":\n";
    for (const command::Command* command : commands) page += commandEntry(*command);
  }

  page += "\nGLOBAL OPTIONS:\n";
  page += flagEntry(helpFlag()) + flagEntry(versionFlag());
  page += "\n\n\n";
  // Aligned once, as a whole page. The headings hold no tab, so each category and the global
  // options still get a column of their own.
  return alignEntries(page);
}

std::string commandLayout(const command::Command& command, std::string_view fullName) {
  // Collected before the page is written, so that the OPTIONS heading can be dropped when there is
  // nothing to list.
  std::vector<const command::Flag*> listed;
  for (const command::Flag& flag : command.flags) {
    if (!flag.hidden) listed.push_back(&flag);
  }
  std::string page = "\n" + command.usage + "\n\nUSAGE:\n   " + commandUsageLine(command, fullName) + "\n";
  if (!command.category.empty()) page += "\nCATEGORY:\n   " + command.category + "\n";
  if (!listed.empty()) {
    page += "\nOPTIONS:\n";
    for (const command::Flag* flag : listed) page += flagEntry(*flag);
    page += "   \n";
  }
  return alignEntries(page);
}

// Unlike the top level, sub-commands are listed in their declared order, without categories. The
// only option shown is the help flag; the group's own flags are not read.
std::string groupLayout(const command::Command& group, std::string_view fullName) {
  std::string page = "\n" + group.usage + "\n\nUSAGE:\n   " + std::string(fullName);
  page += " command [command options] [arguments...]\n\nCOMMANDS:\n";
  for (const command::Command& subcommand : group.subcommands) {
    if (!subcommand.hidden) page += commandEntry(subcommand);
  }
  page += "\nOPTIONS:\n" + flagEntry(helpFlag()) + "   \n";
  return alignEntries(page);
}

}  // namespace kovane::cli
