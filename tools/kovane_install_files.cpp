// Writes the manual page and the shell completion scripts from the command
// table, for the build to install: the user-facing command tree has no command
// for it.
//
//   kovane_install_files SOURCE_DIR OUTPUT_DIR
//
// SOURCE_DIR holds README.md (introduction, use in scripts, environment
// variables, files: the page renders these sections as they are) and
// packaging/ with the completion script templates; OUTPUT_DIR receives kovane.1,
// kovane.bash, _kovane and kovane.fish.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "kovane/cli/command_tree.hpp"
#include "kovane/cli/entry.hpp"
#include "kovane/context/system_context.hpp"
#include "kovane/packaging/completion_tables.hpp"
#include "kovane/packaging/man_page.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* invocationName = "kovane";
constexpr const char* tablesMarker = "@KOVANE_TABLES@";

// Assembling the command tree creates the store's folders; here they go to a
// scratch home in the output folder, not to the home of whoever runs the build.
class ScratchPaths : public kovane::files::Paths {
 public:
  explicit ScratchPaths(fs::path home) : home_(std::move(home)) { fs::create_directories(home_); }
  ~ScratchPaths() override {
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }
  ScratchPaths(const ScratchPaths&) = delete;
  ScratchPaths& operator=(const ScratchPaths&) = delete;

  fs::path home() override { return home_; }
  fs::path currentFolder() override { return home_; }

 private:
  fs::path home_;
};

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

void writeAll(const kovane::command::Command& application, const fs::path& source, const fs::path& output) {
  using namespace kovane::packaging;
  std::string readme = readText(source / "README.md");
  ManPageSources sources{.description = markdownSection(readme, "Kovane CLI"),
                         .scripts = markdownSection(readme, "In scripts and CI jobs"),
                         .environment = markdownSection(readme, "Environment variables"),
                         .files = markdownSection(readme, "Files")};
  fs::create_directories(output);
  writeText(output / "kovane.1", manPage(application, invocationName, sources));
  std::string shell = shellTables(application);
  writeText(output / "kovane.bash",
            fillTemplate(readText(source / "packaging/kovane.bash.in"), tablesMarker, shell));
  writeText(output / "_kovane",
            fillTemplate(readText(source / "packaging/kovane.zsh.in"), tablesMarker, shell));
  writeText(output / "kovane.fish", fillTemplate(readText(source / "packaging/kovane.fish.in"), tablesMarker,
                                                 fishTables(application)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE_DIR OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  kovane::context::SystemContext system;
  kovane::context::Context& real = system.context();
  int status = kovane::cli::runGuarded(real, [&] {
    ScratchPaths paths(fs::path(argv[2]) / "scratch-home");
    kovane::context::Context context{real.terminal, real.environment, paths,         real.clock,  real.http,
                                     real.git,      real.processes,   real.prompter, real.keyring};
    writeAll(kovane::cli::buildApplication(context), argv[1], argv[2]);
    return 0;
  });
  real.terminal.flush();
  return status;
}
