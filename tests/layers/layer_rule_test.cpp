// The layer rule of ARCHITECTURE.md ("a folder uses only folders above it in
// this list"), checked against the source tree on every test run.
#include "layers/layer_rule.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace kovane::layers {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string and no error, so a missing ARCHITECTURE.md shows up later as an empty order.
std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fixed order, so that the messages expected below do not change with the real page. Position is
// what counts: json/ comes third and may use util/ and platform/, while cli/ comes last and may
// use all the others.
const std::vector<std::string> fixtureOrder{
    "util",    "platform", "json",   "terminal", "prompt",           "archive", "files",
    "context", "command",  "remote", "store",    "commands/<group>", "cli"};

TEST(LayerOrder, IsReadFromTheTableUnderItsHeadingOnly) {
  // Rows also stand before the heading and after the next one, and neither may be picked up. The
  // title row and the dashes under it are no layers either, and names come back without backquotes
  // and closing slash.
  std::string page =
      "# Architecture\n\n| `elsewhere/` | not a layer |\n\n## Layers, bottom-up\n\nA folder uses only ...\n\n"
      "| folder | what it holds |\n|---|---|\n| `util/` | generic |\n| `platform/` | the OS |\n"
      "| `commands/<group>/` | leaves |\n\n## One command\n\n| `later/` | not a layer either |\n";
  EXPECT_EQ(layerOrder(page), (std::vector<std::string>{"util", "platform", "commands/<group>"}));
  // The heading is what makes a table count. The test of the real tree relies on the empty result
  // to notice a lost table.
  EXPECT_TRUE(layerOrder("# Architecture\n| `util/` | no heading |\n").empty());
}

// The breaks the tree once had, and what stays allowed.
TEST(LayerBreaks, AnUpwardOrSidewaysIncludeIsABreakNamingItsLineAndTheAllowedFolders) {
  // One include in one file, with the single message it must give. The message lists the allowed
  // folders in table order, so json/ gets "util/, platform/ and itself".
  struct Case {
    const char* path;
    const char* include;
    const char* expected;  // empty: allowed
  } cases[] = {
      {"json/json_writer.hpp", "kovane/remote/record.hpp",
       "json/json_writer.hpp:3: includes kovane/remote/record.hpp: remote/ is further up; json/ may use only "
       "util/, "
       "platform/ and itself"},
      {"json/json_writer.hpp", "kovane/context/context.hpp",
       "json/json_writer.hpp:3: includes kovane/context/context.hpp: context/ is further up; json/ may use "
       "only "
       "util/, platform/ and itself"},
      {"terminal/console.hpp", "kovane/context/context.hpp",
       "terminal/console.hpp:3: includes kovane/context/context.hpp: context/ is further up; terminal/ may "
       "use only "
       "util/, platform/, json/ and itself"},
      {"prompt/prompts.hpp", "kovane/context/context.hpp",
       "prompt/prompts.hpp:3: includes kovane/context/context.hpp: context/ is further up; prompt/ may use "
       "only "
       "util/, platform/, json/, terminal/ and itself"},
      {"archive/unzip.cpp", "kovane/files/folder_walker.hpp",
       "archive/unzip.cpp:3: includes kovane/files/folder_walker.hpp: files/ is further up; archive/ may use "
       "only "
       "util/, platform/, json/, terminal/, prompt/ and itself"},
      {"files/home_dir.hpp", "kovane/context/context.hpp",
       "files/home_dir.hpp:3: includes kovane/context/context.hpp: context/ is further up; files/ may use "
       "only "
       "util/, platform/, json/, terminal/, prompt/, archive/ and itself"},
      {"remote/auth_flag.hpp", "kovane/cli/command.hpp",
       "remote/auth_flag.hpp:3: includes kovane/cli/command.hpp: cli/ is further up; remote/ may use only "
       "util/, "
       "platform/, json/, terminal/, prompt/, archive/, files/, context/, command/ and itself"},
      {"commands/project/install.cpp", "kovane/commands/app/install_from_file.hpp",
       "commands/project/install.cpp:3: includes kovane/commands/app/install_from_file.hpp: that is another "
       "group's folder; commands/project/ may use only util/, platform/, json/, terminal/, prompt/, "
       "archive/, "
       "files/, context/, command/, remote/, store/ and itself"},
      {"commands/dump/create.hpp", "kovane/cli/command.hpp",
       "commands/dump/create.hpp:3: includes kovane/cli/command.hpp: cli/ is further up; commands/dump/ may "
       "use "
       "only util/, platform/, json/, terminal/, prompt/, archive/, files/, context/, command/, remote/, "
       "store/ "
       "and itself"},
      {"store/store.cpp", "kovane/market/starters.hpp",
       "store/store.cpp:3: includes kovane/market/starters.hpp: market/ is not in the layer table of "
       "ARCHITECTURE.md"},
      {"cli/dispatch.cpp", "kovane/commands/dump/dump.hpp", ""},
      {"commands/project/install.cpp", "kovane/commands/project/jar_path.hpp", ""},
      {"remote/request.cpp", "kovane/remote/auth.hpp", ""},
      {"remote/request.hpp", "kovane/context/context.hpp", ""},
      {"util/unicode.cpp", "kovane/unicode_tables.hpp", ""},
      {"platform/os.cpp", "fmt/format.h", ""},
  };
  for (const Case& c : cases) {
    std::string text = "#pragma once\n\n#include \"" + std::string(c.include) + "\"\n";
    std::vector<std::string> expected;
    // An allowed case must give an empty list, not a list holding one empty message.
    if (*c.expected != '\0') expected.push_back(c.expected);
    EXPECT_EQ(layerBreaks(c.path, text, fixtureOrder), expected) << c.path << " -> " << c.include;
  }
}

TEST(LayerBreaks, EveryIncludeLineIsCheckedWhateverItsSpellingAndAFolderOutsideTheTableIsOne) {
  std::string text =
      "// #include \"kovane/cli/command.hpp\" in a comment is no include\n"
      "#include <kovane/cli/command.hpp>\n"
      "#  include \"kovane/store/store.hpp\"\n";
  EXPECT_EQ(
      layerBreaks("json/a.cpp", text, fixtureOrder),
      (std::vector<std::string>{
          "json/a.cpp:2: includes kovane/cli/command.hpp: cli/ is further up; json/ may use only util/, "
          "platform/ and itself",
          "json/a.cpp:3: includes kovane/store/store.hpp: store/ is further up; json/ may use only util/, "
          "platform/ and itself"}));
  // An include of util/ is fine from a listed folder. Here the file's own folder is unlisted, so
  // the one message is about that folder and not about the include.
  EXPECT_EQ(layerBreaks("newfolder/a.cpp", "#include \"kovane/util/text.hpp\"\n", fixtureOrder),
            (std::vector<std::string>{
                "newfolder/a.cpp:1: newfolder/ is not in the layer table of ARCHITECTURE.md; add it where it "
                "belongs"}));
}

// The tree itself: every folder below src/kovane is in the table and every table row is a folder, and
// no file includes against the order.
TEST(LayerRule, TheSourceTreeKeepsTheOrderOfArchitectureMd) {
  const fs::path root = fs::path(KOVANE_SOURCE_DIR);
  std::vector<std::string> order = layerOrder(readWhole(root / "ARCHITECTURE.md"));
  // Stops the test here: with an empty order each folder would count as unlisted, and those
  // messages would bury the real cause.
  ASSERT_GE(order.size(), 10u) << "ARCHITECTURE.md has no layer table under \"## Layers, bottom-up\"";

  const fs::path sources = root / "src" / "kovane";
  // directory_iterator throws on a missing folder, so this check comes first.
  ASSERT_TRUE(fs::is_directory(sources)) << sources;
  std::set<std::string> folders;
  for (const auto& entry : fs::directory_iterator(sources)) {
    if (entry.is_directory()) folders.insert(entry.path().filename().string());
  }
  for (const std::string& layer : order) {
    // "commands/<group>" is looked up as "commands". A name such as "util" has no slash: find
    // gives npos and substr keeps it whole.
    std::string folder = layer.substr(0, layer.find('/'));
    EXPECT_TRUE(folders.count(folder)) << "ARCHITECTURE.md lists " << layer << "/, which src/kovane lacks";
  }

  // The opposite case, a folder that the table lacks, comes out of layerBreaks through the source
  // files in it.
  std::vector<std::string> breaks;
  std::size_t checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(sources)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".hpp")) continue;
    ++checked;
    // layerBreaks takes paths below src/kovane with forward slashes, such as "json/a.cpp";
    // generic_string gives that form on every platform.
    std::string path = entry.path().lexically_relative(sources).generic_string();
    for (std::string& line : layerBreaks(path, readWhole(entry.path()), order))
      breaks.push_back("src/kovane/" + line);
  }
  // Without this, a walk that found no source files would pass as a tree without breaks.
  EXPECT_GT(checked, 0u);
  std::string report;
  // All breaks go into one failure, so that a single run shows the whole list.
  for (const std::string& line : breaks) report += line + "\n";
  EXPECT_TRUE(breaks.empty()) << breaks.size() << " includes break the layer rule:\n" << report;
}

}  // namespace
}  // namespace kovane::layers
