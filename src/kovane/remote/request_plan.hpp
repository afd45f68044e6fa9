#pragma once

#include <nlohmann/json.hpp>

#include "kovane/context/context_fwd.hpp"
#include "kovane/http/http_client.hpp"

namespace kovane::remote {

// What a dry run shows of a request it would send: the method, the URL and
// the body, never the credentials or any other header.
nlohmann::json requestPlan(const http::HttpRequest& request);

// Prints that plan ("Would send POST <url>" and the body) and ends the
// command with status 0 before anything is sent.
void showRequestPlan(context::Context& context, const http::HttpRequest& request);

}  // namespace kovane::remote
