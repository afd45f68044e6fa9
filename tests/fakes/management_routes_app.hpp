#pragma once

#include <optional>

#include "fakes/management_server.hpp"

namespace kovane::testing {

// The one file part of an "app/install" upload; nullopt unless the request
// carries exactly one part.
std::optional<FormPart> uploadOf(const RecordedRequest& request);

// "app/install" answers the uploaded file as an installed application named
// after it, "app/installUrl" the same for the last element of the URL; an
// upload without a single part named "file" is answered 400.
void installAppRoutes(ManagementServer& server);

}  // namespace kovane::testing
