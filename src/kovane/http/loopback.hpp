#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kovane::http {

// Loopback addresses never go through a proxy: a proxy set for the outside
// world must not take the requests to a server on this machine. The same
// rule, for libcurl's no-proxy list and for git.
inline constexpr std::string_view loopbackHosts = "localhost,127.0.0.0/8,::1";

// Whether a URL's host (without brackets) is a loopback one: localhost or a
// name below it, an address of 127.0.0.0/8, or ::1.
bool isLoopbackHost(std::string_view host);

// The host of a URL with an authority ("https://user@[::1]:8443/x" gives
// "::1"), lower-cased; nullopt for a text without "://".
std::optional<std::string> urlHost(std::string_view url);

}  // namespace kovane::http
