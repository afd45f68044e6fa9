#pragma once

#include <string>
#include <vector>

#include "kovane/context/context_fwd.hpp"

// A sandbox being created is marked, in `<sandbox>/.kovane-creating`, with the
// identity and host of the creating process until its home is in place. A
// create that was killed (Ctrl+C, a kill, a crash) leaves its data file and no
// home, a name no later create could take; the mark tells that leftover apart
// from a sandbox in use or one whose create still runs.
namespace kovane::store {

// Marks the sandbox `name` as created by this process; `madeFolder`: its folder
// was made by the create (else only the data file was). A failure to write the
// mark is of no consequence to the create.
void markCreation(context::Context& context, const std::string& name, bool madeFolder);
// The create is complete (or removed what it made): the mark goes.
void clearCreationMark(context::Context& context, const std::string& name);

// Removes what every create that no longer runs on this host left without a
// home: the folder it made, else its data file; a marked sandbox with its home
// is complete and only loses the mark. Says so for each removed sandbox on
// standard error, and returns their names.
std::vector<std::string> reclaimAbandonedCreates(context::Context& context);

}  // namespace kovane::store
