#pragma once

#include <string>
#include <vector>

#include "fakes/management_server.hpp"

namespace kovane::testing {

struct FakeRepository {
  std::string id;
  std::vector<std::string> branches;
};

// The repository routes: the listing, reindexing (42 nodes per branch, an
// unknown repository answered 404) and index settings, which answer the search
// indices of the named repository, or of all of them.
void installRepoRoutes(ManagementServer& server, std::vector<FakeRepository> repositories = {
                                                     {"system-repo", {"master"}},
                                                     {"com.kovane.cms", {"draft", "master"}},
                                                 });

}  // namespace kovane::testing
