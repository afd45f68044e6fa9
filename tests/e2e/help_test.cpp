/*
 * Checks the help output of the command line byte for byte, at three levels: the whole
 * application, a group of commands and a single sub-command. Two tables hold the texts, and the
 * tests assemble each expected page from a table row plus the fixed layout around it, then ask for
 * that page in several equivalent ways. Column padding is written out in the table rows rather
 * than computed. The usage text of a sub-command stands in both tables, and that of a group also
 * in the application page, so a change of wording has to be made in each place.
 */
#include <gtest/gtest.h>

#include "support/binary_runner.hpp"

namespace kovane::testing {
namespace {

// The entry and its text are kept apart because the blanks between them depend on the longest
// entry of the page. The entry is 22 characters long: where it is the longest, two blanks follow.
// On the `snapshot restore` page the longest entry has 30, so the texts start at column 32 and ten
// blanks follow. `project create` writes its own line, as its text ends with a full stop.
const std::string authEntry = "--auth value, -a value";
const std::string authText = "Authentication token for basic authentication (user:password)";

// The help page of a sub-command; `options` are the entry lines as aligned on screen.
std::string leafPage(const std::string& usage, const std::string& path,
                     const std::vector<std::string>& options) {
  std::string page = "\n" + usage + "\n\nUSAGE:\n   kovane " + path;
  // Without options the page loses both the OPTIONS section and the words `[command options]`. For
  // `sandbox list` it ends with `kovane sandbox list [arguments...]` and one line end, with no
  // line of blanks after it.
  if (options.empty()) return page + " [arguments...]\n";
  page += " [command options] [arguments...]\n\nOPTIONS:\n";
  for (const std::string& line : options) page += "   " + line + "\n";
  // The options close with a line of three blanks. It is part of the exact output, so an editor or
  // formatter must not strip it.
  return page + "   \n";
}

// One row yields one expected page. Those that show the same page under several names need no
// further rows, since the alias changes how the page is requested but not what it says.
struct LeafCase {
  std::string path;   // group and sub-command
  std::string alias;  // another name of the sub-command, when it has one
  std::string usage;
  std::vector<std::string> options;
};

// The options stand in the order in which the page prints them, already padded: each text starts
// two blanks after the longest entry of its page. Adding a longer option therefore means padding
// the other rows of that page again. An empty alias means that no other name is tried, and an
// empty option list selects the short form of the page.
const std::vector<LeafCase>& leafCases() {
  static const std::vector<LeafCase> cases = {
      {"snapshot list",
       "ls",
       "Returns a list of existing snapshots with name and status.",
       {authEntry + "  " + authText}},
      {"snapshot create",
       "",
       "Stores a snapshot of the current state of the repository.",
       {"--repo value, -r value  The name of the repository to snapshot", authEntry + "  " + authText}},
      {"snapshot restore",
       "",
       "Restores a snapshot of a previous state of the repository.",
       {"--repo value, -r value          The name of the repository to restore",
        "--snapshot value, --snap value  The name of the snapshot to restore",
        authEntry + "          " + authText}},
      {"snapshot delete",
       "del",
       "Deletes snapshots, either before a given timestamp or by name.",
       {"--before value, -b value        Delete snapshots before this timestamp",
        "--snapshot value, --snap value  The name of the snapshot to delete",
        authEntry + "          " + authText}},
      {"dump create",
       "",
       "Export data from every repository.",
       {"-d value                 Dump name.",
        "--skip-versions value    Don't dump version-history, only current versions included.",
        "--max-version-age value  Max age of versions to include, in days, in addition to current version.",
        "--max-versions value     Max number of versions to dump in addition to current version.",
        authEntry + "   " + authText}},
      {"dump upgrade",
       "up",
       "Upgrade a dump.",
       {"-d value                Dump name.", authEntry + "  " + authText}},
      {"dump load",
       "",
       "Import data from a dump.",
       {"-d value                      Dump name",
        "--new-auth value, --na value  Authentication token for basic authentication in a new dump "
        "(user:password)",
        "-y                            assume \u201cYes\u201d as answer to all prompts and run "
        "non-interactively",
        "--upgrade                     Upgrade the dump if necessary (default is false)",
        authEntry + "        " + authText}},
      {"dump list", "ls", "List available dumps", {authEntry + "  " + authText}},
      {"export create",
       "",
       "Export data from a given repository, branch and content path.",
       {"-t value                Target name to save export.",
        "--path value            Path of data to export. Format: <repo-name>:<branch-name>:<node-path> e.g. "
        "'cms-repo:draft:/'",
        "--skip-ids              Flag to skip ids in data when exporting.",
        "--skip-versions         Flag to skip versions in data when exporting.",
        "--dry                   Show the result without making actual changes.",
        authEntry + "  " + authText}},
      {"export import",
       "",
       "Import data from a named export.",
       {"-t value                A named export to import.",
        "--path value            Target path for import. Format: <repo-name>:<branch-name>:<node-path> e.g. "
        "'cms-repo:draft:/'",
        "--xsl-source value      Path to xsl file (relative to <ZOLT_HOME>/data/export) for applying "
        "transformations to node.xml before importing.",
        "--xsl-param value       Parameters to pass to the XSL transformations before importing nodes. "
        "Format: "
        "<parameter-name>=<parameter-value> e.g. 'applicationId=com.kovane.myapp'",
        "--skip-ids              Flag to skips ids when importing",
        "--skip-permissions      Flag to skips permissions when importing",
        "--dry                   Show the result without making actual changes.",
        authEntry + "  " + authText}},
      {"app install",
       "i",
       "Install an application from URL or file",
       {"--url value, -u value   The URL of the application", "--file value, -f value  Application file",
        authEntry + "  " + authText}},
      {"repo reindex",
       "",
       "Reindex content in search indices for the given repository and branches.",
       {"-b value                A comma-separated list of branches to be reindexed.",
        "-r value                The name of the repository to reindex.",
        "-i                      If true, the indices will be deleted before recreated.",
        authEntry + "  " + authText}},
      {"repo readonly",
       "",
       "Toggle read-only mode for server or single repository",
       {"-r value                Single repository to toggle read-only mode for",
        authEntry + "  " + authText}},
      {"repo replicas", "", "Set the number of replicas in the cluster.", {authEntry + "  " + authText}},
      {"repo list", "ls", "List available repos", {authEntry + "  " + authText}},
      {"cms reprocess",
       "",
       "Reprocesses content in the repository.",
       {"--path value            Target content path to be reprocessed. Format: "
        "<branch-name>:<content-path>. e.g "
        "'draft:/'",
        "--skip-children         Flag to skip processing of content children.", authEntry + "  " + authText}},
      {"system info", "i", "Zolt distribution info", {authEntry + "  " + authText}},
      {"sandbox list", "ls", "List all sandboxes", {}},
      {"sandbox start",
       "",
       "Start the sandbox.",
       {"--detach, -d  Run in the background even after console is closed"}},
      {"sandbox stop", "", "Stop the sandbox started in detached mode.", {}},
      {"sandbox create",
       "",
       "Create a new sandbox.",
       {"--version value, -v value  Use specific distro version."}},
      {"sandbox delete", "rm", "Delete a sandbox", {}},
      {"sandbox upgrade",
       "up",
       "Upgrades the distribution version.",
       {"--version value, -v value  Distro version to upgrade to."}},
      {"project create",
       "",
       "Create new project",
       {"--auth value, -a value                       Authentication token for basic authentication "
        "(user:password).",
        "--branch value, -b value                     Branch to checkout.",
        "--checkout value, -c value                   Commit hash to checkout.",
        "--destination value, --dest value, -d value  Destination path.",
        "--repository value, --repo value, -r value   Repository path. Format: <kovane repo> or "
        "<organisation>/<repo> or <full repo url>",
        "--version value, --ver value, -v value       Version number. Format: 1.0.0-SNAPSHOT"}},
      {"project sandbox", "sb", "Set the default sandbox associated with the current project", {}},
      {"project clean", "", "Clean current project", {}},
      {"project build", "", "Build current project", {}},
      {"project deploy", "", "Deploy current project to a sandbox", {}},
      {"project install",
       "i",
       "Build current project and install it to Kovane Zolt",
       {authEntry + "  " + authText}},
      {"project shell", "", "Creates a new shell with project environment variables", {}},
  };
  return cases;
}

// Gives the group and the sub-command, `snapshot list` becoming `snapshot` and `list`. The path
// needs its blank: without one, find returns npos, npos + 1 wraps to 0 and both elements would be
// the whole path.
std::vector<std::string> split(const std::string& path) {
  std::size_t blank = path.find(' ');
  return {path.substr(0, blank), path.substr(blank + 1)};
}

// The checks are EXPECT, not ASSERT, so one wrong page doesn't end the loops of the callers.
// `what` tells in the failure message which call was at fault.
void expectPage(const RunResult& result, const std::string& page, const std::string& what) {
  EXPECT_EQ(result.out, page) << what;
  EXPECT_EQ(result.err, "") << what;
  EXPECT_EQ(result.status, 0) << what;
}

TEST(Help, ShowsThePageOfEverySubCommand) {
  BinaryRunner runner;
  for (const LeafCase& c : leafCases()) {
    auto words = split(c.path);
    // The same page is expected from each call below, even the one by alias: `snapshot ls -h`
    // still has to show `kovane snapshot list` in its usage line.
    std::string page = leafPage(c.usage, c.path, c.options);
    expectPage(runner.run({words[0], words[1], "--help"}), page, c.path + " --help");
    expectPage(runner.run({words[0], "help", words[1]}), page, "help of " + c.path);
    // One alias per sub-command is tried here. `sandbox delete` runs as `rm`, while its other name
    // `del` is covered just by the entry line in the group's list.
    if (!c.alias.empty()) expectPage(runner.run({words[0], c.alias, "-h"}), page, c.path + " by " + c.alias);
  }
}

// One row feeds two different pages: the list of the group's commands, which ignores `category`,
// and the page of the group seen as one command, which ignores `commands`.
struct GroupCase {
  std::string name;
  std::string usage;
  std::string category;
  std::vector<std::string> commands;  // entry lines as aligned on screen
};

// Entry lines include the aliases and follow the order on screen. The texts of a group start two
// blanks after its longest entry: `delete, del` has 11 characters, so in `snapshot` they start at
// column 13 and `list, ls` is followed by five blanks.
const std::vector<GroupCase>& groupCases() {
  static const std::vector<GroupCase> cases = {
      {"snapshot",
       "Create and restore snapshots",
       "",
       {"list, ls     Returns a list of existing snapshots with name and status.",
        "create       Stores a snapshot of the current state of the repository.",
        "restore      Restores a snapshot of a previous state of the repository.",
        "delete, del  Deletes snapshots, either before a given timestamp or by name."}},
      {"dump",
       "Dump and load complete repositories",
       "",
       {"create       Export data from every repository.", "upgrade, up  Upgrade a dump.",
        "load         Import data from a dump.", "list, ls     List available dumps"}},
      {"export",
       "Export and load repository structures",
       "",
       {"create  Export data from a given repository, branch and content path.",
        "import  Import data from a named export."}},
      {"app",
       "Install, stop and start applications",
       "",
       {"install, i  Install an application from URL or file"}},
      {"repo",
       "Tune and manage repositories",
       "",
       {"reindex   Reindex content in search indices for the given repository and branches.",
        "readonly  Toggle read-only mode for server or single repository",
        "replicas  Set the number of replicas in the cluster.", "list, ls  List available repos"}},
      {"cms", "CMS commands", "", {"reprocess  Reprocesses content in the repository."}},
      {"system", "System commands", "", {"info, i  Zolt distribution info"}},
      {"sandbox",
       "Manage Zolt development instances",
       "PROJECT COMMANDS",
       {"list, ls         List all sandboxes", "start            Start the sandbox.",
        "stop             Stop the sandbox started in detached mode.",
        "create           Create a new sandbox.", "delete, del, rm  Delete a sandbox",
        "upgrade, up      Upgrades the distribution version."}},
      {"project",
       "Manage Zolt development projects",
       "PROJECT COMMANDS",
       {"create             Create new project",
        "sandbox, sbox, sb  Set the default sandbox associated with the current project",
        "clean              Clean current project", "build              Build current project",
        "deploy             Deploy current project to a sandbox",
        "install, i         Build current project and install it to Kovane Zolt",
        "shell              Creates a new shell with project environment variables"}},
  };
  return cases;
}

TEST(Help, ShowsTheListOfEveryGroup) {
  BinaryRunner runner;
  for (const GroupCase& c : groupCases()) {
    std::string page = "\n" + c.usage + "\n\nUSAGE:\n   kovane " + c.name +
                       " command [command options] [arguments...]\n\nCOMMANDS:\n";
    // Command entries are indented by five blanks, whereas option entries, as in the next section,
    // have three.
    for (const std::string& line : c.commands) page += "     " + line + "\n";
    page += "\nOPTIONS:\n   --help, -h  show help\n   \n";
    // The empty string stands for the bare group name: calling a group without a sub-command shows
    // its list with status 0 instead of failing.
    for (const char* extra : {"", "--help", "-h"}) {
      std::vector<std::string> args{c.name};
      // The empty string must not be passed on, as it would reach the program as an argument of
      // its own.
      if (*extra != '\0') args.push_back(extra);
      expectPage(runner.run(args), page, c.name + " " + extra);
    }
  }
}

// Asking `help` for a group gives another page than `--help` after its name: no list of commands
// and no options, but the category if the group has one. `help sandbox` ends with `PROJECT
// COMMANDS` under CATEGORY, while `help snapshot` stops after the usage line.
TEST(Help, ShowsAGroupAsOneCommandWithItsCategory) {
  BinaryRunner runner;
  for (const GroupCase& c : groupCases()) {
    std::string page = "\n" + c.usage + "\n\nUSAGE:\n   kovane " + c.name + " [arguments...]\n";
    if (!c.category.empty()) page += "\nCATEGORY:\n   " + c.category + "\n";
    expectPage(runner.run({"help", c.name}), page, "help " + c.name);
    expectPage(runner.run({"h", c.name}), page, "h " + c.name);
  }
}

TEST(Help, ShowsTheApplicationPage) {
  // Written out in full, version number included, so a new version changes this text. The groups
  // with the category `PROJECT COMMANDS` form a block of their own, and the others come first
  // together with `help, h`. Each block is padded to its own longest name: `snapshot` puts the
  // texts of the first at column 10, `sandbox` those of the second at column 9. The blank lines at
  // the end count too.
  const std::string page =
      "\n"
      "Kovane CLI v.1.0.4\n"
      "Manage Zolt instances, home folders and projects\n"
      "\n"
      "USAGE:\n"
      "   kovane [global options] command [command options] [arguments...]\n"
      "\n"
      "COMMANDS:\n"
      "     snapshot  Create and restore snapshots\n"
      "     dump      Dump and load complete repositories\n"
      "     export    Export and load repository structures\n"
      "     app       Install, stop and start applications\n"
      "     repo      Tune and manage repositories\n"
      "     cms       CMS commands\n"
      "     system    System commands\n"
      "     help, h   Shows a list of commands or help for one command\n"
      "   \n"
      "PROJECT COMMANDS:\n"
      "     sandbox  Manage Zolt development instances\n"
      "     project  Manage Zolt development projects\n"
      "\n"
      "GLOBAL OPTIONS:\n"
      "   --help, -h     show help\n"
      "   --version, -v  print the version\n"
      "\n"
      "\n"
      "\n";
  BinaryRunner runner;
  // The first, empty list is a run without arguments, which shows the same page as the four
  // explicit requests. The vector type is spelled out because nested braces alone give the loop no
  // type to deduce.
  for (std::vector<std::string> args :
       std::vector<std::vector<std::string>>{{}, {"help"}, {"h"}, {"--help"}, {"-h"}}) {
    expectPage(runner.run(args), page, ::testing::PrintToString(args));
  }
}

}  // namespace
}  // namespace kovane::testing
