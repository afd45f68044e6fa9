#pragma once

#include <git2.h>

#include "kovane/git/git2_library.hpp"

namespace kovane::git {

// Whether libgit2's check-out filters (the line-ending conversion and `ident`)
// could change a byte of `tree` as it is written into the work tree of
// `repository`. They act only on attributes or core.autocrlf, and looking the
// attributes up costs a failing realpath per file and filter; where no
// attribute file exists (none in the tree, the index or the work tree's
// folders, none in the repository's info folder, none for the user or the
// system) and core.autocrlf is off, every filter passes the bytes through, so
// the check-out can leave them out. Anything it cannot tell counts as "could".
bool checkoutMayFilter(const Git2Library& git, git_repository* repository, git_tree* tree);

}  // namespace kovane::git
