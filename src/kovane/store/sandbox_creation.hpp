#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kovane/context/context_fwd.hpp"
#include "kovane/store/store.hpp"

// How a command obtains a sandbox: an existing one picked by name or from a
// list, or a new one made by the creation wizard.
namespace kovane::store {

inline constexpr std::string_view createNewSandboxOption = "Create new sandbox";

struct EnsuredSandbox {
  std::optional<Sandbox> Picked{};  // none when the user wanted no sandbox
  bool Created = false;             // by this very call
};

// The sandbox named `firstArgument` when there is one of that name (nothing is
// asked); otherwise the user picks one from `selectMessage`'s list or creates
// one. With no sandbox at all, `noneMessage` asks whether to create one (none
// on no). `announce` is handed to the wizard. Pass an empty `firstArgument`
// when the command line gives none.
// Whether picking "Create new sandbox" creates one, or, for a dry run, says
// that a real run would and ends the command with status 0.
enum class Creation { Allowed, PlannedOnly };

EnsuredSandbox EnsureSandboxExists(context::Context& context, std::string_view firstArgument,
                                   std::string_view noneMessage, std::string_view selectMessage,
                                   bool announce, Creation creation = Creation::Allowed);

// For a dry run, which creates nothing: with no sandbox at all, where
// EnsureSandboxExists would offer to create one, says so on standard output
// (for programs, as the plan {"dryRun":true,"sandbox":null}) and ends the
// command with status 0.
void refuseCreationInDryRun(context::Context& context);

// Creates a sandbox, asking for the name and the version left open (either
// may be empty): its folder and data file, its distribution (downloaded when
// missing) and its server home; with `announce`, says so on standard error.
// Any failure ends the process. With `distroFile`, the distribution comes
// from that archive, whose name gives the version (no version search).
Sandbox SandboxCreateWizard(context::Context& context, const std::string& name, const std::string& version,
                            bool announce, const std::filesystem::path& distroFile = {});

// Why `answer` cannot name a new sandbox among `sandboxes`; none when it can.
std::optional<std::string> validateNewSandboxName(const std::string& answer,
                                                  const std::vector<Sandbox>& sandboxes);
// A valid name no sandbox bears: `name` when it is one, else the user's answer
// to the "Sandbox name" question. An abandoned question ends the process.
std::string ensureUniqueNameArg(context::Context& context, const std::string& name);
// The first "Sandbox<n>" (n from 1 to 999) no listed sandbox bears; "Sandbox999" when all do.
std::string getFirstValidSandboxName(const std::vector<Sandbox>& sandboxes);
struct CreatedSandbox {
  Sandbox sandbox;
  bool madeFolder = false;  // the folder was made, not found without a data file
};
// The sandbox's folder and its data file naming the version's distribution,
// the data file created exclusively: when another process has created the
// sandbox meanwhile, the process ends with status 1 and nothing is changed.
CreatedSandbox createSandbox(context::Context& context, const std::string& name, const std::string& version);
// Removes what createSandbox made, for a creation that failed.
void removeCreatedSandbox(context::Context& context, const CreatedSandbox& created);

// Gives the sandbox its server home, a copy of `distroPath`/home, unless it has
// one. The copy is made beside it and renamed into place, so an interrupted
// copy never counts as a home. A failure ends the process.
void CopyHomeFolder(context::Context& context, const std::filesystem::path& distroPath,
                    const std::string& name);

}  // namespace kovane::store
