#include "kovane/cli/dispatch.hpp"

#include "kovane/cli/application_identity.hpp"
#include "kovane/cli/builtin_items.hpp"
#include "kovane/cli/flag_parser.hpp"
#include "kovane/cli/help_layout.hpp"
#include "kovane/cli/usage_error.hpp"
#include "kovane/context/context.hpp"
#include "kovane/platform/overlay_environment.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/terminal/output_mode.hpp"

namespace kovane::cli {
namespace {

using Words = std::vector<CommandLineWord>;

// Serves both an unknown command and an unknown topic of the help command; the exit code is 3.
[[noreturn]] void noHelpTopic(std::string_view name) {
  throw platform::ProcessExit(3, "No help topic for '" + std::string(name) + "'\n");
}

std::vector<command::Flag> withHelpFlag(std::vector<command::Flag> flags) {
  flags.push_back(helpFlag());
  return flags;
}

// One level of the tree: the top level or a group. The help command is part of
// every level's command list, though only the top level's help lists it.
class Level {
 public:
  Level(context::Context& context, const command::Command& command, std::string fullName, bool topLevel)
      : context_(context), command_(command), fullName_(std::move(fullName)), topLevel_(topLevel) {
    for (const command::Command& subcommand : command.subcommands) commands_.push_back(&subcommand);
    commands_.push_back(&help_);
  }
  // commands_ points into the level itself.
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  int run(const Words& words, bool completing) {
    std::vector<command::Flag> flags{helpFlag()};
    if (topLevel_) flags.push_back(versionFlag());
    FlagParse parse = parseFlags(flags, words);
    Words rest(words.end() - static_cast<std::ptrdiff_t>(parse.args.size()), words.end());
    const command::Command* chosen = rest.empty() ? nullptr : find(rest.front().text);

    if (completing) {
      if (chosen != nullptr) return runCommand(*chosen, Words(rest.begin() + 1, rest.end()), true);
      std::string names;
      for (const command::Command* command : commands_) {
        if (command->hidden) continue;
        for (const std::string& name : command->names()) names += name + "\n";
      }
      context_.out(names);
      return 0;
    }
    if (!parse.ok()) {
      reportUsageError("Incorrect Usage. " + parse.error + "\n\n" + layout());
      throw UsageError(parse.error);
    }
    if (parse.enabled(helpFlag())) return showLayout();
    if (topLevel_ && parse.enabled(versionFlag())) {
      context_.out(std::string(displayName) + " version " + std::string(version) + "\n");
      return 0;
    }
    if (rest.empty()) return showLayout();
    if (chosen == nullptr) noHelpTopic(rest.front().text);
    return runCommand(*chosen, Words(rest.begin() + 1, rest.end()), false);
  }

 private:
  const command::Command* find(std::string_view name) const {
    for (const command::Command* command : commands_) {
      if (command->hasName(name)) return command;
    }
    return nullptr;
  }

  std::string layout() const {
    return topLevel_ ? applicationLayout(command_, fullName_) : groupLayout(command_, fullName_);
  }

  int showLayout() const {
    context_.out(layout());
    return 0;
  }

  // On standard output as people expect it; for programs, which read only a
  // JSON result there, on standard error.
  void reportUsageError(const std::string& report) const {
    if (terminal::jsonOutput(context_.environment)) {
      context_.err(report);
    } else {
      context_.out(report);
    }
  }

  std::string nameOf(const command::Command& command) const { return fullName_ + " " + command.name; }

  int runCommand(const command::Command& command, const Words& words, bool completing) {
    if (!command.subcommands.empty())
      return Level(context_, command, nameOf(command), false).run(words, completing);
    FlagParse parse = parseFlags(withHelpFlag(command.flags), rearrangeLeafWords(words));
    if (completing) return 0;
    if (!parse.ok()) {
      reportUsageError("Incorrect Usage: " + parse.error + "\n\n" + commandLayout(command, nameOf(command)));
      throw UsageError(parse.error);
    }
    if (parse.enabled(helpFlag())) {
      context_.out(commandLayout(command, nameOf(command)));
      return 0;
    }
    if (&command == &help_) return showHelpTopic(parse.args);
    command::ParsedCommand parsed(command.flags, std::move(parse.values), std::move(parse.args));
    if (command.action) runAction(command, parsed);
    return 0;
  }

  // The leaf's action, seeing the variables that its given flags stand for.
  void runAction(const command::Command& command, const command::ParsedCommand& parsed) {
    std::map<std::string, std::string, std::less<>> overrides;
    for (const command::Flag& flag : command.flags) {
      if (!flag.environmentVariable.empty() && parsed.isSet(flag.nameList().front()))
        overrides[flag.environmentVariable] = parsed.text(flag.nameList().front());
    }
    if (overrides.empty()) return command.action(context_, parsed);
    platform::OverlayEnvironment environment(context_.environment, std::move(overrides));
    context::Context overlaid{context_.terminal,  environment,       context_.paths,
                              context_.clock,     context_.http,     context_.git,
                              context_.processes, context_.prompter, context_.keyring};
    command.action(overlaid, parsed);
  }

  int showHelpTopic(const std::vector<std::string>& args) {
    if (args.empty()) return showLayout();
    const command::Command* topic = find(args.front());
    if (topic == nullptr) noHelpTopic(args.front());
    context_.out(commandLayout(*topic, nameOf(*topic)));
    return 0;
  }

  context::Context& context_;
  const command::Command& command_;
  std::string fullName_;
  bool topLevel_;
  const command::Command help_ = helpCommand();
  std::vector<const command::Command*> commands_;
};

}  // namespace

// The last part of the path, without trailing slashes: "/usr/bin/kovane/" gives "kovane".
// Stripping stops at one character, so "/" stays as it is, and an empty path gives ".".
std::string invocationNameOf(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path.empty()) return ".";
  if (path == "/") return "/";
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

int dispatch(context::Context& context, const command::Command& application, int argc, char** argv) {
  Words words = wordsOf(argc, argv, 1);
  bool completing = !words.empty() && words.back().text == completionWord;
  if (completing) words.pop_back();
  std::string invocationName = invocationNameOf(argc > 0 ? argv[0] : "");
  return Level(context, application, invocationName, true).run(words, completing);
}

}  // namespace kovane::cli
