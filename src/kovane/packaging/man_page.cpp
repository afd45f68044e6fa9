#include "kovane/packaging/man_page.hpp"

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
  return ".TP\n" + flagNames(flag) + "\n" + roffLine(roffText(cli::flagEntryText(flag))) + "\n";
}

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
  return roffBold(fullName) + roffText(line.substr(fullName.size())) + "\n";
}

// Hidden commands and flags are for scripts that know them; the page, like the help, leaves them out.
std::string leafEntry(const command::Command& leaf, const std::string& fullName) {
  std::string entry =
      ".TP\n" + usageLine(leaf, fullName) + roffLine(roffText(leaf.usage)) + "\n" + aliasLine(leaf);
  std::string flags;
  for (const command::Flag& flag : leaf.flags) {
    if (!flag.hidden) flags += flagEntry(flag);
  }
  if (!flags.empty()) entry += ".RS\n" + flags + ".RE\n";
  return entry;
}

std::string groupEntry(const command::Command& group, std::string_view invocationName) {
  std::string fullName = std::string(invocationName) + " " + group.name;
  std::string entry = ".SS " + roffBold(fullName) + "\n" + roffLine(roffText(group.usage)) + "\n";
  for (const command::Command& leaf : group.subcommands) {
    if (!leaf.hidden) entry += leafEntry(leaf, fullName + " " + leaf.name);
  }
  return entry;
}

std::string helpEntry(std::string_view invocationName) {
  command::Command help = cli::helpCommand();
  std::string fullName = std::string(invocationName) + " " + help.name;
  return ".SS " + roffBold(fullName) + "\n" + ".TP\n" + usageLine(help, fullName) +
         roffLine(roffText(help.usage)) + "; within a group, for one of its commands: " +
         roffBold(std::string(invocationName) + " group help") + " " + roffItalic("command") + ".\n" +
         aliasLine(help);
}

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

}  // namespace

std::string manPage(const command::Command& application, std::string_view invocationName,
                    const ManPageSources& sources) {
  std::string name(invocationName);
  std::string upperName;
  for (char c : name) upperName += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  std::string identity = std::string(cli::displayName) + " " + std::string(cli::version);

  // No hyphenation: commands and flags broken across lines could not be copied as typed.
  std::string page = ".TH " + upperName + " 1 \"\" \"" + identity + "\" \"User Commands\"\n.nh\n";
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
    if (!group.hidden) categories[group.category].push_back(&group);
  }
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
  page += ".SH ENVIRONMENT\n" + markdownBlocks(sources.environment);
  page += ".SH FILES\n" + markdownBlocks(sources.files);
  page += ".SH \"EXIT STATUS\"\n";
  for (const ExitStatus& exit : exitStatuses) {
    page += ".TP\n" + roffBold(std::to_string(exit.status)) + "\n" + roffLine(roffText(exit.meaning)) + "\n";
  }
  return page;
}

}  // namespace kovane::packaging
