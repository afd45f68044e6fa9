#pragma once

#include <vector>

#include "kovane/commands/doctor/check.hpp"
#include "kovane/context/context_fwd.hpp"

// The doctor's checks. Each is built on the calling thread from what the
// context says (settings, the remote in use, its credentials), then runs on a
// thread of its own with only what it captured and the seams that are safe to
// share (HTTP client, process runner, the git client's proxy look-up); none
// changes anything on disk.
namespace kovane::commands::doctor {

// The store: the folder can be written, the data files and the running-sandbox
// record can be read, no stray entries, no stale record; the distributions.
std::vector<Check> storeChecks(context::Context& context);
// The libraries opened at run time, each with its version or its package.
std::vector<Check> libraryChecks();
// The certificates trusted for TLS, the proxy in force for each endpoint, and
// whether each endpoint answers (and accepts the credentials given for it).
std::vector<Check> networkChecks(context::Context& context);

}  // namespace kovane::commands::doctor
