#pragma once

#include <string>

#include "fakes/management_server.hpp"

namespace kovane::testing {

// Results of finished export and import tasks as the server writes them.
std::string fakeExportResult();
std::string fakeImportResult();

// "/repo/export" and "/repo/import" start tasks that are finished at the first
// poll with the results above; a test replaces either route with its own steps.
void installExportRoutes(ManagementServer& server);

}  // namespace kovane::testing
