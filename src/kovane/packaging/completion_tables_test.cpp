/*
 * Runs the generated tables in real bash, zsh and fish and compares what the shells read back with
 * one expected text. A reader script evaluates the tables made from a small command tree, looks up
 * the keys and prints the variables. Both readers print the same format, so one expected text
 * serves the three shells. fillTemplate is tested apart, without a shell.
 */
#include "kovane/packaging/completion_tables.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/binary_runner.hpp"
#include "support/temp_dir.hpp"

namespace kovane::packaging {
namespace {

using testing::RunResult;

// A usage text with the characters that each shell's quoting must carry through.
constexpr const char* awkwardUsage = "It's a \"back\\slash\" $HOME `x`";

// The flag of list takes values but has no hint, so its word must show up as a value flag and not
// as a hinted one.
command::Command application() {
  using Kind = command::Flag::Kind;
  return {
      .subcommands = {
          {.name = "box",
           .subcommands =
               {
                   {.name = "start",
                    .aliases = {"go"},
                    .flags =
                        {{.names = "detach, d", .usage = awkwardUsage, .kind = Kind::Bool},
                         {.names = "version, v",
                          .usage = "Version",
                          .kind = Kind::Text,
                          .valueHint = command::ValueHint::DistroVersion},
                         {.names = "no-wait", .usage = "For scripts", .kind = Kind::Bool, .hidden = true}},
                    .argsHint = command::ValueHint::SandboxName},
                   {.name = "secret", .usage = "For scripts", .hidden = true},
                   {.name = "list", .flags = {{.names = "tag", .usage = "Tags", .kind = Kind::TextList}}},
               }},
      }};
}

// The variables are local to local_flags and the table functions set them there, so each key
// starts with empty lists. args_hint starts as "unset" to tell a function that leaves it alone
// from one that sets it to the empty text.
constexpr const char* shellReader = R"(
eval "$1"
shift
for key; do
  local_flags() {
    local -a flags flag_usages value_flags hinted_flags
    local args_hint=unset
    if [[ $1 == [0-9] ]]; then
      __kovane_level_flags "$1"
    else
      __kovane_leaf "$1" || { echo "$1: none"; return; }
    fi
    printf '%s:' "$1"; printf ' [%s]' "${flags[@]}"; echo
    printf ' [%s]' "${flag_usages[@]}"; echo
    printf ' [%s]' "${value_flags[@]}" / "${hinted_flags[@]}" / "$args_hint"; echo
  }
  local_flags "$key"
done
)";

// fish's tables set globals, which outlive a key. Without the three resets, key 0 would print the
// [--tag] left over from box list, as the failed lookups between them set nothing.
constexpr const char* fishReader = R"(
eval $argv[1]
for key in $argv[2..-1]
    set -g __kovane_value_flags
    set -g __kovane_hinted_flags
    set -g __kovane_args_hint unset
    if string match -qr '^[0-9]$' -- $key
        __kovane_level_flags $key
    else if not __kovane_leaf $key
        echo "$key: none"
        continue
    end
    printf '%s:' $key; printf ' [%s]' $__kovane_flags; echo
    printf ' [%s]' $__kovane_flag_usages; echo
    printf ' [%s]' $__kovane_value_flags / $__kovane_hinted_flags / $__kovane_args_hint; echo
end
)";

// A found key gives three lines: words, usages, and then value flags, hinted flags and argument
// hint parted by [/].
const std::string expected =
    std::string("box start: [--detach] [-d] [--version] [-v] [--help] [-h]\n") + " [" + awkwardUsage + "] [" +
    awkwardUsage + "] [Version] [Version] [show help] [show help]\n" +
    " [--version] [-v] [/] [--version=distro] [-v=distro] [/] [sandbox]\n" +
    "box go: [--detach] [-d] [--version] [-v] [--help] [-h]\n" + " [" + awkwardUsage + "] [" + awkwardUsage +
    "] [Version] [Version] [show help] [show help]\n" +
    " [--version] [-v] [/] [--version=distro] [-v=distro] [/] [sandbox]\n" +
    "box list: [--tag] [--help] [-h]\n [Tags] [show help] [show help]\n [--tag] [/] [/] []\n" +
    "box: none\n" + "box stop: none\n" + "box secret: none\n" +
    "0: [--help] [-h] [--version] [-v]\n [show help] [show help] [print the version] [print "
    "the version]\n [/] [/] [unset]\n" +
    "1: [--help] [-h]\n [show help] [show help]\n [/] [/] [unset]\n";

RunResult runShell(const std::string& shell, std::vector<std::string> args) {
  testing::TempDir home;
  return testing::runProgram(shell, args, {{"HOME", home.path().string()}, {"PATH", "/usr/bin:/bin"}}, "",
                             home.path(), std::chrono::seconds(30));
}

// The order must match the blocks in expected. box is a group, box stop does not exist and box
// secret is hidden, so these three must fail.
const std::vector<std::string> keys{"box start", "box go",     "box list", "box",
                                    "box stop",  "box secret", "0",        "1"};

TEST(CompletionTables, BashAndZshReadBackEveryNameAndText) {
  std::string tables = shellTables(application());
  for (const char* shell : {"/bin/bash", "/usr/bin/zsh"}) {
    // With -c, bash and zsh take the next argument as $0, so "reader" fills that place and the
    // tables arrive as $1.
    std::vector<std::string> args{"-c", shellReader, "reader", tables};
    args.insert(args.end(), keys.begin(), keys.end());
    RunResult result = runShell(shell, args);
    EXPECT_EQ(result.err, "") << shell;
    EXPECT_EQ(result.out, expected) << shell;
  }
}

TEST(CompletionTables, FishReadsBackEveryNameAndText) {
  // fish -c takes no name before the arguments, so the tables are $argv[1] here.
  std::vector<std::string> args{"--no-config", "-c", fishReader, fishTables(application())};
  args.insert(args.end(), keys.begin(), keys.end());
  RunResult result = runShell("/usr/bin/fish", args);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, expected);
}

TEST(FillTemplate, ReplacesTheLineThatHoldsOnlyTheMarker) {
  EXPECT_EQ(fillTemplate("head\n@T@\ntail\n", "@T@", "one\ntwo\n"), "head\none\ntwo\ntail\n");
  EXPECT_EQ(fillTemplate("@T@\ntail\n", "@T@", "x\n"), "x\ntail\n");
  // No line end stands right before the marker, so it shares its line.
  EXPECT_THROW(fillTemplate("head @T@\n", "@T@", "x\n"), std::runtime_error);
  EXPECT_THROW(fillTemplate("head\n@T@", "@T@", "x\n"), std::runtime_error);  // no line end: not a whole line
}

}  // namespace
}  // namespace kovane::packaging
