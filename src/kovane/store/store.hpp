#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "kovane/context/context_fwd.hpp"
#include "kovane/files/toml_record.hpp"

// The sandbox and distribution store below the home folder:
//   .kovane/distributions/<long distribution name>   unpacked distributions
//   .kovane/sandboxes/.kovane                         the running-sandbox record
//   .kovane/sandboxes/<name>/.kovane                  a sandbox's data file
//   .kovane/sandboxes/<name>/home                     a sandbox's server home
//   .kovane/sandboxes/<name>/.kovane-creating         the mark of a create in progress
namespace kovane::store {

// A sandbox's data file.
struct SandboxData {
  std::string Distro{};  // short distribution name

  static constexpr std::array tomlFields{files::TomlField<SandboxData>{"distro", &SandboxData::Distro}};
};

// The running-sandbox record: the sandbox last started and not stopped since.
struct SandboxesData {
  std::string Running{};
  std::int64_t PID = 0;

  static constexpr std::array tomlFields{files::TomlField<SandboxesData>{"running", &SandboxesData::Running},
                                         files::TomlField<SandboxesData>{"PID", &SandboxesData::PID}};
};

// A listed sandbox: its folder's name and the distribution its data file names.
struct Sandbox {
  std::string Name{};
  std::string Distro{};
};

std::filesystem::path getDistrosDir(context::Context& context);
std::filesystem::path getSandboxesDir(context::Context& context);

// Joins the segments; creates the folder (0755, with missing parents) only when
// it is known not to exist. A failure to create it ends the process.
std::filesystem::path createFolderIfNotExist(std::initializer_list<std::filesystem::path> segments);
// Creates the distributions and sandboxes folders; runs at every start.
void ensureDirStructure(context::Context& context);

// One plain folder name: not empty, not "." or "..", no separator, no NUL,
// and none of the names the store gives its own files in the sandboxes folder
// (isStoreName). Any other name is no sandbox: nothing is read, written or
// deleted through it.
bool isSandboxName(std::string_view name);
// A name the store uses itself beside the sandboxes: the running-sandbox
// record ".kovane" and every name starting so (its temporary replacements).
bool isStoreName(std::string_view name);

// A folder entry of `folder` that is a folder holding a data file.
bool isSandbox(const std::filesystem::directory_entry& entry, const std::filesystem::path& folder);
// Every sandbox, in byte order of name. Stray entries are warned about or passed over.
std::vector<Sandbox> listSandboxes(context::Context& context);
// The distribution folders (long names) in byte order; every other entry of the
// distributions folder is deleted.
std::vector<std::string> listDistros(context::Context& context);

// The data file of a sandbox; a name that is no sandbox name ends the process.
std::filesystem::path sandboxDataPath(context::Context& context, const std::string& name);
// Reading creates a missing data file empty; a sandbox whose folder is gone, or
// a name that is no sandbox name, ends the process with the open failure.
Sandbox ReadSandboxData(context::Context& context, const std::string& name);
void writeSandboxData(context::Context& context, const Sandbox& sandbox);
// Creates the data file of a new sandbox, whose folder exists; false, with
// nothing changed, when the sandbox has one already.
bool claimSandboxData(context::Context& context, const Sandbox& sandbox);
SandboxesData ReadSandboxesData(context::Context& context);
void writeSandboxesData(context::Context& context, const std::string& running, std::int64_t pid);

// The sandbox's server home folder; nothing is tested or created. Empty for a
// name that is no sandbox name.
std::filesystem::path GetSandboxHomePath(context::Context& context, const std::string& name);
// The running sandbox's server home, else ZOLT_HOME, else empty.
std::filesystem::path GetActiveHomePath(context::Context& context);
bool Exists(context::Context& context, const std::string& name);
// The listed sandboxes whose data file names exactly this short distribution name.
std::vector<Sandbox> getSandboxesUsingDistro(context::Context& context, const std::string& distro);

}  // namespace kovane::store
