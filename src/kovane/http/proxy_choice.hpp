#pragma once

#include <string>
#include <string_view>

#include "kovane/platform/environment.hpp"

namespace kovane::http {

// The proxy a request to `url` goes through, as libcurl chooses it from the
// environment (http_proxy for http, https_proxy or HTTPS_PROXY for https, else
// all_proxy or ALL_PROXY; no_proxy or NO_PROXY exempts hosts, "*" all of them),
// with the loopback rule on top; the empty text for a direct connection. The
// proxy's URL is given as it was set, credentials included.
std::string proxyFor(const platform::Environment& environment, std::string_view url);

// Whether the environment names a proxy for requests to `url`'s scheme, whatever the host.
bool proxySetFor(const platform::Environment& environment, std::string_view url);

}  // namespace kovane::http
