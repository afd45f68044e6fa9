#pragma once

#include <string>
#include <vector>

#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::dump {

// The entry names (files and folders alike) of the dump folder, data/dump in
// the active server home, sorted by name; empty when there is no active home
// or the folder cannot be read.
std::vector<std::string> listExistingDumpNames(context::Context& context);

// Whether the name consists of one or more ASCII letters, digits and underscores.
bool isValidDumpName(const std::string& name);

// A dump name completed from `name`: for a new dump (`mustBeNew`) a valid name
// that no existing dump has, otherwise a valid name of an existing dump, picked
// from a list when the given one is empty or matches none. Ends the process
// with status 0 and "No existing dumps found" when an existing dump is wanted
// and there is none, and with status 1 when the list is interrupted or abandoned.
std::string ensureNameFlag(context::Context& context, const std::string& name, bool mustBeNew);

}  // namespace kovane::commands::dump
