// Archive extraction: whatever the archive holds, nothing is written outside
// the destination folder, and extracting with the archive unpacked beforehand
// into a staging folder (as while it downloads) makes the same tree and meets
// the same failure. The input is either a ZIP file as it stands or, to
// reach the interesting names quickly, a list of entries built into one:
// lines of a kind letter (d folder, f file, l link, x an entry with DOS
// attributes), the name, a tab and the content or link target.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz_check.hpp"
#include "kovane/archive/staged_unpacking.hpp"
#include "kovane/archive/unzip.hpp"
#include "kovane/platform/process_exit.hpp"
#include "support/temp_dir.hpp"
#include "support/test_context.hpp"
#include "support/zip_builder.hpp"

namespace fs = std::filesystem;

namespace {

bool buildArchive(std::string_view input, const fs::path& archive) {
  if (input.starts_with("PK")) {
    std::ofstream out(archive, std::ios::binary);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
    return static_cast<bool>(out);
  }
  kovane::testing::ZipBuilder builder;
  while (!input.empty()) {
    std::size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    if (line.empty()) continue;
    char kind = line.front();
    line.remove_prefix(1);
    std::size_t tab = line.find('\t');
    std::string name(line.substr(0, tab));
    std::string content(tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1));
    if (name.empty() || name.find('\0') != std::string::npos) continue;
    switch (kind) {
      case 'd':
        builder.folder(name);
        break;
      case 'l':
        builder.link(name, content);
        break;
      case 'x':
        builder.raw(name, content, 0 /* MS-DOS */, content.empty() ? 0x10 : 0x01);
        break;
      default:
        builder.file(name, content, 0644);
    }
  }
  try {
    builder.write(archive);
  } catch (const std::exception&) {
    return false;  // libzip refused the names: nothing to extract
  }
  return true;
}

// Every path below `root` (links not followed) with what it holds: a file's
// content, a link's target, or a folder mark.
std::map<std::string, std::string> treeOf(const fs::path& root, const fs::path& skip) {
  std::map<std::string, std::string> tree;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const fs::path& path = it->path();
    if (path == skip) {
      it.disable_recursion_pending();
      continue;
    }
    std::string key = path.lexically_relative(root).string();
    if (it->is_symlink()) {
      tree[key] = "link " + fs::read_symlink(path).string();
    } else if (it->is_directory()) {
      tree[key] = "folder";
    } else {
      std::ifstream in(path, std::ios::binary);
      tree[key] = "file " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return tree;
}

std::string describe(const std::map<std::string, std::string>& tree) {
  std::string text;
  for (const auto& [path, what] : tree) text += path + ": " + what.substr(0, 40) + "\n";
  return text;
}

// A destination three levels down, so that names climbing out of it land
// where the check looks; links found in it lead outside.
void prepare(const fs::path& root, const fs::path& destination) {
  fs::create_directories(destination);
  fs::create_directories(root / "outside");
  std::ofstream(root / "outside" / "kept") << "kept";
  std::ofstream(root / "top" / "kept") << "kept";
  fs::create_directory_symlink("../../../outside", destination / "escape");
  fs::create_directory_symlink(root / "top", destination / "absolute");
  fs::create_symlink("../../../outside/kept", destination / "kept");
}

// `text` with `root` written ROOT, so that two roots' texts compare, and the
// free space a refusal names (which changes from one moment to the next) as N.
std::string rooted(std::string text, const fs::path& root) {
  for (std::size_t at; (at = text.find(root.string())) != std::string::npos;)
    text.replace(at, root.string().size(), "ROOT");
  const std::size_t free = text.rfind(" bytes free");
  const std::size_t figure = text.rfind(" has ", free);
  if (free != std::string::npos && figure != std::string::npos)
    text.replace(figure + 5, free - figure - 5, "N");
  return text;
}

std::map<std::string, std::string> rootedTree(const fs::path& root, const fs::path& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& [path, what] : treeOf(folder, {})) tree[path] = rooted(what, root);
  return tree;
}

// The failure the extraction ends with ("" for none), with `root` written ROOT.
std::string extract(const fs::path& archive, const fs::path& root, const fs::path& destination,
                    kovane::archive::StagedUnpacking* staged) {
  kovane::testing::TestContext test;
  std::string text;
  try {
    kovane::archive::Unzip(archive, destination, 1, staged);
  } catch (const kovane::platform::ProcessExit& exit) {
    text = exit.errorText();  // a refusal or a broken archive: fine, as long as nothing leaked
  }
  return rooted(text, root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  kovane::testing::TempDir root;
  kovane::testing::TempDir stagedRoot;
  fs::path destination = root.path() / "top" / "middle" / "destination";
  fs::path stagedDestination = stagedRoot.path() / "top" / "middle" / "destination";
  prepare(root.path(), destination);
  prepare(stagedRoot.path(), stagedDestination);
  fs::path archive = root.path() / "archive.zip";
  if (!buildArchive(input, archive)) return 0;

  auto before = treeOf(root.path(), destination);
  std::string failure = extract(archive, root.path(), destination, nullptr);
  auto after = treeOf(root.path(), destination);
  kovane::fuzz::check(before == after, "nothing is written outside the destination",
                      describe(before) + "--\n" + describe(after));

  kovane::testing::TempDir staging;
  std::string stagedFailure;
  {
    kovane::archive::StagedUnpacking staged(archive, staging.path(), 2);
    staged.grew(fs::file_size(archive));
    staged.complete();
    stagedFailure = extract(archive, stagedRoot.path(), stagedDestination, &staged);
  }
  kovane::fuzz::check(stagedFailure == failure, "staging meets the same failure",
                      failure + "--\n" + stagedFailure);
  auto tree = rootedTree(root.path(), destination);
  auto stagedTree = rootedTree(stagedRoot.path(), stagedDestination);
  kovane::fuzz::check(tree == stagedTree, "staging makes the same tree",
                      describe(tree) + "--\n" + describe(stagedTree));
  return 0;
}
