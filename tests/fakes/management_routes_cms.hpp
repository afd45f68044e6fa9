#pragma once

#include "fakes/management_server.hpp"

namespace kovane::testing {

// "content/reprocess" answers the content at the path and, unless children are
// skipped, the two contents below it, with no errors list at all.
void installCmsRoutes(ManagementServer& server);

}  // namespace kovane::testing
