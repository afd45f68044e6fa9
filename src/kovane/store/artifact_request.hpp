#pragma once

#include <string>
#include <string_view>

#include "kovane/context/context_fwd.hpp"
#include "kovane/http/http_client.hpp"

namespace kovane::store {

// A plain GET of the artifact repository: no credentials, no content type.
// An address that is no absolute http or https URL ends the process with
// `failureMessage` and the reason; nothing is sent.
http::HttpRequest artifactRequest(const std::string& url, std::string_view failureMessage);

}  // namespace kovane::store
