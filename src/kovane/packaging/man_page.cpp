/*
 * Builds a roff manual page from the command tree and the Markdown blocks of four sources. manPage
 * appends the sections to one string in page order. Listed groups go through groupEntry and
 * leafEntry; what is hidden is gathered in a second walk by findExtensions and printed by
 * extensionsSection, so an item that the first walk skips is picked up by the other. The entry
 * helpers return whole lines, because a roff request must start its line and pieces are joined
 * without looking at what came before.
 */
#include "kovane/packaging/man_page.hpp"

#include <algorithm>
#include <map>

#include "kovane/cli/application_identity.hpp"
#include "kovane/cli/builtin_items.hpp"
#include "kovane/cli/help_layout.hpp"
#include "kovane/packaging/roff.hpp"

namespace kovane::packaging {
namespace {

struct ExitStatus {
  int status;
  std::string_view meaning;
};

constexpr ExitStatus exitStatuses[] = {
    {0,
     "Success; also after help, version and completion output, when the user declines to go on, and when a "
     "followed server task failed or waited too long (its line is on standard error)."},
    {1,
     "A failure: a usage error, a server or transport error, refused input, a question that cannot be asked "
     "without input."},
    {3, "An unknown help topic or command (\"No help topic for 'name'\")."},
};

std::string flagNames(const command::Flag& flag) {
  std::string names;
  for (const std::string& name : flag.nameList()) {
    if (!names.empty()) names += ", ";
    names += roffBold(cli::flagWord(name));
    if (flag.kind != command::Flag::Kind::Bool) names += " " + roffItalic("value");
  }
  return names;
}

std::string flagEntry(const command::Flag& flag) {
  std::string entry = ".TP\n" + flagNames(flag) + "\n";
  // A name narrower than the paragraph's indent would share its line with the text.
  if (cli::flagEntryName(flag).size() < 7) entry += ".br\n";
  entry += roffLine(roffText(cli::flagEntryText(flag))) + "\n";
  // .br starts a new output line; without it roff would fill the description onto the end of the
  // usage text.
  if (!flag.description.empty()) entry += ".br\n" + roffLine(roffFromMarkdown(flag.description)) + "\n";
  return entry;
}

// Gives the empty text without aliases, so callers append it unconditionally. The aliases del and
// rm give "Aliases: del, rm." on an output line of their own.
std::string aliasLine(const command::Command& command) {
  if (command.aliases.empty()) return {};
  std::string line = command.aliases.size() == 1 ? "Alias: " : "Aliases: ";
  for (std::size_t i = 0; i < command.aliases.size(); ++i) {
    if (i > 0) line += ", ";
    line += roffBold(command.aliases[i]);
  }
  return ".br\n" + line + ".\n";
}

// A command's usage line with its path in bold: "kovane repo list [command options] [arguments...]".
std::string usageLine(const command::Command& command, const std::string& fullName) {
  std::string line = cli::commandUsageLine(command, fullName);
  // The line from commandUsageLine has to begin with fullName, as that many characters are cut off
  // and put back in bold: with "kovane repo list" the first 16 go and " [command options]
  // [arguments...]" stays.
  return roffBold(fullName) + roffText(line.substr(fullName.size())) + "\n";
}

// Leave is for listed commands, whose hidden flags go to the EXTENSIONS section; List is for
// commands shown in that section, which carry their hidden flags themselves.
enum class HiddenFlags { Leave, List };

// A leaf's entry; a description, as hidden commands have, follows the usage text as a paragraph of its own.
std::string leafEntry(const command::Command& leaf, const std::string& fullName, HiddenFlags hiddenFlags) {
  // The copy serves the usage line alone, so that commandUsageLine sees the hidden flags as listed
  // ones. The flag entries below come from the original leaf, where hidden is unchanged, so the
  // loop has to check hiddenFlags as well.
  command::Command shown = leaf;
  if (hiddenFlags == HiddenFlags::List) {
    for (command::Flag& flag : shown.flags) flag.hidden = false;
  }
  std::string entry =
      ".TP\n" + usageLine(shown, fullName) + roffLine(roffText(leaf.usage)) + "\n" + aliasLine(leaf);
  if (!leaf.description.empty()) entry += ".br\n" + roffLine(roffFromMarkdown(leaf.description)) + "\n";
  std::string flags;
  for (const command::Flag& flag : leaf.flags) {
    if (!flag.hidden || hiddenFlags == HiddenFlags::List) flags += flagEntry(flag);
  }
  // .RS and .RE indent the flags below their command. With no flag to show, both are left out.
  if (!flags.empty()) entry += ".RS\n" + flags + ".RE\n";
  return entry;
}

// Hidden leaves are passed over here and reach the page through findExtensions. The caller sorts
// out hidden groups.
std::string groupEntry(const command::Command& group, std::string_view invocationName) {
  std::string fullName = std::string(invocationName) + " " + group.name;
  std::string entry = ".SS " + roffBold(fullName) + "\n" + roffLine(roffText(group.usage)) + "\n";
  for (const command::Command& leaf : group.subcommands) {
    if (!leaf.hidden) entry += leafEntry(leaf, fullName + " " + leaf.name, HiddenFlags::Leave);
  }
  return entry;
}

// The usage text gets no line end, so the words about groups continue its sentence.
std::string helpEntry(std::string_view invocationName) {
  command::Command help = cli::helpCommand();
  std::string fullName = std::string(invocationName) + " " + help.name;
  return ".SS " + roffBold(fullName) + "\n" + ".TP\n" + usageLine(help, fullName) +
         roffLine(roffText(help.usage)) + "; within a group, for one of its commands: " +
         roffBold(std::string(invocationName) + " group help") + " " + roffItalic("command") + ".\n" +
         aliasLine(help);
}

// Blocks open with a request of their own, .PP, .IP or .TP, which ends the paragraph before, so no
// separator is needed between them.
std::string markdownBlocks(const std::vector<MarkdownBlock>& blocks) {
  std::string text;
  for (const MarkdownBlock& block : blocks) {
    switch (block.kind) {
      case MarkdownBlock::Kind::Paragraph:
        text += ".PP\n" + roffLine(roffFromMarkdown(block.text)) + "\n";
        break;
      case MarkdownBlock::Kind::ListItem:
        text += ".IP \\(bu 2\n" + roffLine(roffFromMarkdown(block.text)) + "\n";
        break;
      case MarkdownBlock::Kind::Code:
        // .nf stops roff from filling lines, so the code keeps its line breaks; .fi must follow or
        // the rest of the page would stay unfilled.
        text += ".PP\n.nf\n";
        for (std::size_t start = 0; start < block.text.size();) {
          std::size_t end = block.text.find('\n', start);
          text += roffLine(roffLiteral(block.text.substr(start, end - start))) + "\n";
          start = end + 1;
        }
        text += ".fi\n";
        break;
      case MarkdownBlock::Kind::Table:
        // The first column names the entry; the others describe it, under their headings after the second.
        for (std::size_t row = 1; row < block.rows.size(); ++row) {
          // Row 0 holds the headings. With the headings Name, Meaning and Default, the row A, B, C
          // gives the tag A, the text B and then "Default: C" on a line of its own.
          const std::vector<std::string>& cells = block.rows[row];
          if (cells.empty()) continue;
          text += ".TP\n" + roffLine(roffFromMarkdown(cells[0])) + "\n";
          if (cells.size() > 1) text += roffLine(roffFromMarkdown(cells[1])) + "\n";
          for (std::size_t column = 2; column < cells.size(); ++column) {
            std::string heading =
                column < block.rows[0].size() ? roffFromMarkdown(block.rows[0][column]) + ": " : "";
            text += ".br\n" + roffLine(heading + roffFromMarkdown(cells[column])) + "\n";
          }
        }
        break;
    }
  }
  return text;
}

// A hidden flag that listed commands take, with the commands that take it.
struct HiddenFlagUse {
  // Points into the command tree, as do the settings in Extensions, so the tree must outlive both.
  const command::Flag* flag;
  std::vector<std::string> commands;
};

struct Extensions {
  std::string commands;
  std::vector<HiddenFlagUse> flags;
  std::vector<const command::Setting*> settings;
};

// Walks the tree depth first, a command's own settings before those of its subcommands, hidden
// commands included. Of several settings with one name the first met is kept, with its texts.
void collectSettings(const command::Command& command, Extensions& found) {
  for (const command::Setting& setting : command.settings) {
    bool known = std::any_of(found.settings.begin(), found.settings.end(),
                             [&](const command::Setting* seen) { return seen->name == setting.name; });
    if (!known) found.settings.push_back(&setting);
  }
  for (const command::Command& subcommand : command.subcommands) collectSettings(subcommand, found);
}

void noteHiddenFlags(const command::Command& leaf, const std::string& fullName, Extensions& found) {
  for (const command::Flag& flag : leaf.flags) {
    if (!flag.hidden) continue;
    // Two uses count as the same flag if names, usage and description agree. A flag written alike
    // in two commands gives one entry naming both; a different usage text gives a second entry.
    // The kind is not compared, and the entry shows that of the first.
    auto same = std::find_if(found.flags.begin(), found.flags.end(), [&](const HiddenFlagUse& use) {
      return use.flag->names == flag.names && use.flag->usage == flag.usage &&
             use.flag->description == flag.description;
    });
    if (same == found.flags.end()) {
      found.flags.push_back({&flag, {fullName}});
    } else {
      same->commands.push_back(fullName);
    }
  }
}

// Everything hidden in the tree, in table order: a hidden group whole, a hidden leaf of a listed group, and
// the hidden flags of listed leaves.
Extensions findExtensions(const command::Command& application, const std::string& name) {
  Extensions found;
  for (const command::Command& group : application.subcommands) {
    std::string groupName = name + " " + group.name;
    // The leaves of a hidden group are listed whether or not they are hidden themselves, and their
    // hidden flags with them. The continue keeps them out of the loop below, which would list them
    // again.
    if (group.hidden) {
      found.commands +=
          ".TP\n" + roffBold(groupName) + "\n" + roffLine(roffText(group.usage)) + "\n" + aliasLine(group);
      if (!group.description.empty())
        found.commands += ".br\n" + roffLine(roffFromMarkdown(group.description)) + "\n";
      found.commands += ".RS\n";
      for (const command::Command& leaf : group.subcommands)
        found.commands += leafEntry(leaf, groupName + " " + leaf.name, HiddenFlags::List);
      found.commands += ".RE\n";
      continue;
    }
    for (const command::Command& leaf : group.subcommands) {
      std::string leafName = groupName + " " + leaf.name;
      if (leaf.hidden) {
        found.commands += leafEntry(leaf, leafName, HiddenFlags::List);
      } else {
        noteHiddenFlags(leaf, leafName, found);
      }
    }
  }
  collectSettings(application, found);
  return found;
}

// One command stands alone, two are joined as "a and b", three as "a, b and c".
std::string commandList(const std::vector<std::string>& commands) {
  std::string list;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (i > 0) list += i + 1 == commands.size() ? " and " : ", ";
    list += roffBold(commands[i]);
  }
  return list;
}

// The commands, flags and settings beyond the documented ones, which no help page or completion lists.
std::string extensionsSection(const command::Command& application, const std::string& name) {
  Extensions found = findExtensions(application, name);
  if (found.commands.empty() && found.flags.empty() && found.settings.empty()) return {};
  std::string section =
      ".SH EXTENSIONS\n.PP\nThese commands, flags and settings go beyond the commands above, for scripts and "
      "CI jobs. No help page or completion lists them, and without them nothing changes.\n";
  if (!found.commands.empty()) section += ".SS Commands\n" + found.commands;
  if (!found.flags.empty()) {
    section += ".SS Flags\n";
    for (const HiddenFlagUse& use : found.flags) {
      section += flagEntry(*use.flag) + ".br\nTaken by " + commandList(use.commands) + ".\n";
    }
  }
  if (!found.settings.empty()) {
    section += ".SS Settings\n";
    for (const command::Setting* setting : found.settings) {
      section += ".TP\n" + roffBold(setting->name) + "\n" + roffLine(roffFromMarkdown(setting->usage)) + "\n";
      // An empty whenUnset drops the line. With emptyIsAValue an empty text counts as a value, so
      // the label names the unset case alone.
      if (!setting->whenUnset.empty())
        section += ".br\n" +
                   roffLine((setting->emptyIsAValue ? "When unset: " : "When unset or empty: ") +
                            roffFromMarkdown(setting->whenUnset)) +
                   "\n";
    }
  }
  return section;
}

}  // namespace

std::string manPage(const command::Command& application, std::string_view invocationName,
                    const ManPageSources& sources) {
  std::string name(invocationName);
  std::string upperName;
  // Just a to z change, whatever the locale: k is 10 after a and becomes K, 10 after A.
  for (char c : name) upperName += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  std::string identity = std::string(cli::displayName) + " " + std::string(cli::version);

  // No hyphenation: commands and flags broken across lines could not be copied as typed.
  std::string page = ".TH " + upperName + " 1 \"\" \"" + identity + "\" \"User Commands\"\n.nh\n";
  // The form name, \-, description on one line is what the indexers behind whatis and apropos
  // read.
  page += ".SH NAME\n" + name + " \\- " + roffText(application.usage) + "\n";
  page += ".SH SYNOPSIS\n" + roffBold(name) + " [" + roffItalic("global options") + "] " +
          roffItalic("command") + " [" + roffItalic("command options") + "] [" + roffItalic("arguments") +
          "...]\n";

  page += ".SH DESCRIPTION\n" + markdownBlocks(sources.description);
  page += ".PP\nEvery command belongs to a group: " + roffBold(name + " group command") +
          ". Flags may come before or after a command's arguments; a lone " + roffBold("--") +
          " ends the flags. " + roffBold(name + " help") + " or " + roffBold(name + " --help") +
          " lists the groups, " + roffBold(name + " group --help") + " the commands of a group, and " +
          roffBold(name + " group command --help") + " shows one command.\n";

  page += ".SH GLOBAL OPTIONS\n" + flagEntry(cli::helpFlag()) + flagEntry(cli::versionFlag());
  page +=
      ".PP\n" + roffBold(cli::flagEntryName(cli::helpFlag())) + " also works on every group and command.\n";

  // The groups by category, as the help lists them: the uncategorised ones first, then the help command.
  std::map<std::string, std::vector<const command::Command*>> categories;
  for (const command::Command& group : application.subcommands) {
    // Groups keep their table order within a category, while the map sorts the categories by name,
    // with the empty one first.
    if (!group.hidden) categories[group.category].push_back(&group);
  }
  // Makes sure the empty category exists even when no listed group lacks a category; otherwise
  // COMMANDS and the help entry would be missing.
  categories[""];
  for (const auto& [category, groups] : categories) {
    page += ".SH " + (category.empty() ? std::string("COMMANDS") : "\"" + roffText(category) + "\"") + "\n";
    for (const command::Command* group : groups) page += groupEntry(*group, name);
    if (category.empty()) page += helpEntry(name);
  }

  page +=
      ".SH \"SHELL COMPLETION\"\nCompletion for bash, zsh and fish is installed with the tool. With " +
      roffBold(std::string(cli::completionWord)) +
      " as the very last word, the tool lists the command names at that level instead of running anything.\n";
  page += ".SH \"SCRIPTS AND CI JOBS\"\n" + markdownBlocks(sources.scripts);
  // Adds nothing, not even a heading, when the tree has no hidden items and no settings.
  page += extensionsSection(application, name);
  page += ".SH ENVIRONMENT\n" + markdownBlocks(sources.environment);
  page += ".SH FILES\n" + markdownBlocks(sources.files);
  page += ".SH \"EXIT STATUS\"\n";
  for (const ExitStatus& exit : exitStatuses) {
    page += ".TP\n" + roffBold(std::to_string(exit.status)) + "\n" + roffLine(roffText(exit.meaning)) + "\n";
  }
  return page;
}

}  // namespace kovane::packaging
