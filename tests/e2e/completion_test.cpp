// The installed completion scripts, run by bash, zsh and fish themselves on the
// same command lines. Each shell finds the script where it looks for completion
// (bash-completion's loader, zsh's fpath, fish's vendor folders) below the
// install prefix. bash's and zsh's completion is then called as their line
// editors call it, with the words of the line; zsh's compadd and _files, and
// bash's compopt, which work only inside the line editor, are replaced by
// functions that print what they are given ("FILES" for file names). fish
// completes a whole command line with complete -C, in a folder holding one file
// named FILES. A few lines are also completed by an interactive zsh on a
// pseudo-terminal, inside its real completion system.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "support/binary_runner.hpp"
#include "support/installed_tree.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* bashDriver = R"(
source /usr/share/bash-completion/bash_completion
__load_completion kovane || { echo 'bash-completion found no script for kovane' >&2; exit 90; }
[[ $(complete -p kovane) == 'complete -F _kovane kovane' ]] || { complete -p kovane >&2; exit 91; }
compopt() { echo FILES; }
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
_kovane
printf '%s\n' "${COMPREPLY[@]}"
)";

// compinit, which reads every function of the fpath, runs once (in ZshRegistersTheFunction);
// the cases load the function from the install's site-functions folder directly.
constexpr const char* zshDriver = R"(
fpath=($KOVANE_PREFIX/share/zsh/site-functions $fpath)
autoload -Uz _kovane
compadd() {
  local candidate
  for candidate in "${@[${@[(i)--]}+1,-1]}"; do
    [[ $candidate == ${PREFIX}* ]] && print -r -- $candidate
  done
  return 0
}
_files() { print FILES }
words=("$@")
CURRENT=$#
PREFIX=$words[-1]
_kovane || :  # its status says only whether it offered anything
)";

// An interactive zsh on a pseudo-terminal (zsh's zpty), its completion system set up as a user's:
// the line is typed with a tab, and what the terminal shows must hold the expected text and no error.
constexpr const char* zshTerminalDriver = R"(
zmodload zsh/zpty zsh/datetime
zpty -b kz zsh -f -i
zpty -w kz "PS1='%% '; fpath=($KOVANE_PREFIX/share/zsh/site-functions \$fpath); autoload -Uz compinit; compinit -u -D; print READY"
zpty -r -m kz out '*READY*' || exit 90
zpty -w -n kz "$1"$'\t'
out= deadline=$(( EPOCHREALTIME + 10 ))
while (( EPOCHREALTIME < deadline )) && [[ $out != *"$2"* ]]; do
  zpty -r -t kz chunk && out+=$chunk || sleep 0.05
done
zpty -d kz
[[ $out == *"$2"* && $out != *(no matches found|not found|parse error)* ]] || { print -r -- "$out"; exit 1 }
)";

constexpr const char* fishDriver = "complete -C $argv[1] | cut -f1";

struct Case {
  std::vector<std::string> line;  // the words typed, the last one being completed
  std::vector<std::string> offered;
};

const std::vector<std::string> sandboxLeaves{"list", "ls", "start",   "stop", "create", "delete",
                                             "del",  "rm", "upgrade", "up",   "help",   "h"};

const Case cases[] = {
    {{"kovane", "s"}, {"snapshot", "system", "sandbox"}},
    {{"kovane", "-"}, {"--help", "-h", "--version", "-v"}},
    {{"kovane", "--v"}, {"--version"}},
    {{"kovane", "sandbox", ""}, sandboxLeaves},
    {{"kovane", "sandbox", "-"}, {"--help", "-h"}},
    {{"kovane", "--help", "sandbox", "st"}, {"start", "stop"}},  // a flag before the group
    {{"kovane", "help", "sa"}, {"sandbox"}},                     // help topics
    {{"kovane", "sandbox", "help", "st"}, {"start", "stop"}},
    {{"kovane", "bogus", ""}, {}},
    {{"kovane", "sandbox", "bogus", ""}, {}},
    {{"kovane", "sandbox", "start", "-"}, {"--detach", "-d", "--help", "-h"}},
    {{"kovane", "dump", "create", "--max"}, {"--max-version-age", "--max-versions"}},
    // Sandbox names: folders of the sandboxes folder that hold a data file.
    {{"kovane", "sandbox", "start", ""}, {"Sandbox1", "abc", "my box"}},
    {{"kovane", "sandbox", "rm", "S"}, {"Sandbox1"}},
    {{"kovane", "project", "sb", "a"}, {"abc"}},
    {{"kovane", "project", "build", ""}, {"Sandbox1", "abc", "my box"}},
    {{"kovane", "sandbox", "start", "abc", ""}, {}},  // the one argument is given
    {{"kovane", "sandbox", "start", "--detach", ""}, {"Sandbox1", "abc", "my box"}},
    {{"kovane", "sandbox", "upgrade", "-v", "7.0.0", ""}, {"Sandbox1", "abc", "my box"}},
    {{"kovane", "project", "build", "--", "-"}, {}},
    {{"kovane", "sandbox", "ls", ""}, {}},
    // Distribution versions: folders of the distributions folder with a distribution's name.
    {{"kovane", "sandbox", "create", "--version", ""}, {"7.0.0", "7.1.0-B1"}},
    {{"kovane", "sandbox", "upgrade", "-v", "7.1"}, {"7.1.0-B1"}},
    // Flag values the tool keeps no list of.
    {{"kovane", "app", "install", "--file", ""}, {"FILES"}},
    {{"kovane", "snapshot", "list", "--auth", "u:p", "-"}, {"--auth", "-a", "--help", "-h"}},
};

std::string describe(const std::vector<std::string>& line) {
  std::string text;
  for (const std::string& word : line) text += (text.empty() ? "" : " ") + ("[" + word + "]");
  return text;
}

std::vector<std::string> sortedLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> sorted(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  return words;
}

class Completion : public ::testing::Test {
 protected:
  Completion() {
    fs::path store = home.path() / ".kovane";
    for (const char* name : {"Sandbox1", "abc", "my box"}) {
      fs::create_directories(store / "sandboxes" / name);
      std::ofstream(store / "sandboxes" / name / ".kovane") << "distro = \"linux-sdk-7.0.0\"\n";
    }
    fs::create_directories(store / "sandboxes" / "no-data-file");
    for (const char* name : {"kovane-zolt-linux-sdk-7.0.0", "kovane-zolt-linux-sdk-7.1.0-B1", "stray"}) {
      fs::create_directories(store / "distributions" / name);
    }
    std::ofstream(store / "distributions" / "kovane-zolt-linux-sdk-8.0.0.zip") << "partial download";
    std::ofstream(folder.path() / "FILES");
  }

  std::map<std::string, std::string> environment() const {
    return {{"HOME", home.path().string()},
            {"PATH", (tree.prefix() / "bin").string() + ":/usr/bin:/bin"},
            {"XDG_DATA_DIRS", tree.share().string()},
            {"KOVANE_PREFIX", tree.prefix().string()},
            {"LANG", "C.UTF-8"}};
  }

  RunResult run(const std::string& shell, const std::vector<std::string>& args) const {
    return runProgram(shell, args, environment(), "", folder.path(), std::chrono::seconds(30));
  }

  void expectOffers(const std::string& shell, const Case& c, const RunResult& result,
                    const std::vector<std::string>& offered) {
    SCOPED_TRACE(shell + " completing " + describe(c.line));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(sortedLines(result.out), sorted(offered));
  }

  InstalledTree tree;
  TempDir home;
  TempDir folder;
};

TEST_F(Completion, Bash) {
  for (const Case& c : cases) {
    std::vector<std::string> args{"-c", bashDriver, "bash"};
    args.insert(args.end(), c.line.begin(), c.line.end());
    // bash puts a candidate on the command line as it is given: blanks escaped.
    std::vector<std::string> offered;
    for (const std::string& word : c.offered) {
      std::string escaped;
      for (char ch : word) escaped += ch == ' ' ? std::string("\\ ") : std::string(1, ch);
      offered.push_back(escaped);
    }
    expectOffers("bash", c, run("/bin/bash", args), offered);
  }
}

TEST_F(Completion, Zsh) {
  for (const Case& c : cases) {
    std::vector<std::string> args{"-f", "-c", zshDriver, "zsh"};
    args.insert(args.end(), c.line.begin(), c.line.end());
    expectOffers("zsh", c, run("/usr/bin/zsh", args), c.offered);
  }
}

TEST_F(Completion, Fish) {
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& word : c.line) line += (line.empty() ? "" : " ") + word;
    expectOffers("fish", c, run("/usr/bin/fish", {"-c", fishDriver, line}), c.offered);
  }
}

TEST_F(Completion, ZshOnATerminal) {
  struct Shown {
    std::string line, shown;
  };
  const Shown lines[] = {
      {"kovane sandbox start ", "my\\ box"},
      {"kovane sandbox start -", "--detach  -- Run in the background even after console is closed"},
      {"kovane app install --file ./F", "./FILES"},  // file names through the completion system's _files
  };
  for (const Shown& c : lines) {
    RunResult result = run("/usr/bin/zsh", {"-f", "-c", zshTerminalDriver, "zsh", c.line, c.shown});
    EXPECT_EQ(result.status, 0) << c.line << "\n" << result.out << result.err;
  }
}

TEST_F(Completion, ZshRegistersTheFunctionForTheTool) {
  RunResult result =
      run("/usr/bin/zsh", {"-f", "-c",
                           "fpath=($KOVANE_PREFIX/share/zsh/site-functions $fpath)\n"
                           "autoload -Uz compinit && compinit -u -D && print -r -- $_comps[kovane]"});
  EXPECT_EQ(result.out, "_kovane\n");
  EXPECT_EQ(result.err, "");
}

TEST_F(Completion, CommandsComeFromTheToolItself) {
  BinaryRunner runner;
  std::vector<std::string> groups = sortedLines(runner.run({"--generate-bash-completion"}).out);
  ASSERT_FALSE(groups.empty());
  Case everything{{"kovane", ""}, groups};
  expectOffers("bash", everything, run("/bin/bash", {"-c", bashDriver, "bash", "kovane", ""}), groups);
  expectOffers("zsh", everything, run("/usr/bin/zsh", {"-f", "-c", zshDriver, "zsh", "kovane", ""}), groups);
  expectOffers("fish", everything, run("/usr/bin/fish", {"-c", fishDriver, "kovane "}), groups);
}

}  // namespace
}  // namespace kovane::testing
