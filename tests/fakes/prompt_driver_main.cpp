// kovane-prompt-driver: asks one question through the real terminal prompter
// on this process's terminal and prints the outcome on standard error, so that
// the end-to-end tests can drive the questions through a pseudo-terminal (or a
// pipe) before any command asks them.
//
//   kovane-prompt-driver string MESSAGE [--value V] [--default D] [--reject X]... [--fatal-on X]
//   kovane-prompt-driver bool MESSAGE [--default yes|no]
//   kovane-prompt-driver select MESSAGE [--default D] [--page-size N] OPTION...
//   kovane-prompt-driver until MESSAGE     (the re-prompting line reader)
//   kovane-prompt-driver secret MESSAGE    (the same without echo)
//
// Outcome lines: "answer: TEXT", "answer: true|false" or "error: TEXT". The
// string question refuses an empty answer ("an answer is required") and each
// --reject text ("X is not allowed"); --fatal-on X ends the process from inside
// the validator, while the question holds the terminal, as a command's Fatal would.

#include <cstdio>
#include <string>
#include <vector>

#include "kovane/context/context.hpp"
#include "kovane/context/system_context.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/prompt/prompts.hpp"
#include "kovane/terminal/console.hpp"

namespace {

using kovane::context::Context;

struct Arguments {
  std::string kind{};
  std::string message{};
  std::string value{};
  std::string defaultText{};
  std::vector<std::string> rejected{};
  std::string fatalOn{};
  int pageSize = 0;
  std::vector<std::string> options{};
};

[[noreturn]] void usage() {
  throw kovane::platform::ProcessExit(
      2, "usage: kovane-prompt-driver string|bool|select|until|secret MESSAGE [options] [OPTION...]\n");
}

Arguments parse(int argc, char** argv) {
  if (argc < 3) usage();
  Arguments arguments{.kind = argv[1], .message = argv[2]};
  for (int index = 3; index < argc; ++index) {
    std::string word = argv[index];
    bool hasValue = index + 1 < argc;
    if (word == "--value" && hasValue) {
      arguments.value = argv[++index];
    } else if (word == "--default" && hasValue) {
      arguments.defaultText = argv[++index];
    } else if (word == "--reject" && hasValue) {
      arguments.rejected.emplace_back(argv[++index]);
    } else if (word == "--fatal-on" && hasValue) {
      arguments.fatalOn = argv[++index];
    } else if (word == "--page-size" && hasValue) {
      arguments.pageSize = std::stoi(argv[++index]);
    } else {
      arguments.options.push_back(word);
    }
  }
  return arguments;
}

std::string askString(Context& context, const Arguments& arguments) {
  auto validator = [&](const std::string& answer) -> std::optional<std::string> {
    if (!arguments.fatalOn.empty() && answer == arguments.fatalOn) {
      kovane::terminal::Fatal("validator gave up", "Could not check the answer: ");
    }
    if (answer.empty()) return "an answer is required";
    for (const std::string& rejected : arguments.rejected) {
      if (answer == rejected) return answer + " is not allowed";
    }
    return std::nullopt;
  };
  return "answer: " + kovane::prompt::PromptString(context.prompter, arguments.message, arguments.value,
                                                   arguments.defaultText, validator);
}

std::string askUntilTrue(Context& context, const Arguments& arguments, bool secret) {
  auto assess = [&](const std::string& current, std::uint8_t attempt) -> std::string {
    if (!current.empty()) return {};
    return attempt == 0 ? arguments.message + ": " : arguments.message + " can not be empty: ";
  };
  std::string answer = secret ? kovane::terminal::promptUntilTrueSecret(context.terminal, context.environment,
                                                                        arguments.value, assess)
                              : kovane::terminal::PromptUntilTrue(context.terminal, context.environment,
                                                                  arguments.value, assess);
  return "answer: " + answer;
}

std::string ask(Context& context, const Arguments& arguments) {
  if (arguments.kind == "string") return askString(context, arguments);
  if (arguments.kind == "bool") {
    bool answer =
        kovane::prompt::PromptBool(context.prompter, arguments.message, arguments.defaultText == "yes");
    return std::string("answer: ") + (answer ? "true" : "false");
  }
  if (arguments.kind == "select") {
    auto selection = kovane::prompt::promptSelect(context.prompter, arguments.message, arguments.options,
                                                  arguments.defaultText, arguments.pageSize);
    return selection.ok() ? "answer: " + selection.choice : "error: " + selection.error;
  }
  if (arguments.kind == "until") return askUntilTrue(context, arguments, false);
  if (arguments.kind == "secret") return askUntilTrue(context, arguments, true);
  usage();
}

}  // namespace

int main(int argc, char** argv) {
  kovane::context::SystemContext system;
  Context& context = system.context();
  int status = 0;
  try {
    context.err(ask(context, parse(argc, argv)) + "\n");
  } catch (const kovane::platform::ProcessExit& exit) {
    context.err(exit.errorText());
    status = exit.status();
  }
  context.terminal.flush();
  return status;
}
