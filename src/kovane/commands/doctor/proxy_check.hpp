#pragma once

#include <chrono>
#include <string>

#include "kovane/commands/doctor/check.hpp"
#include "kovane/git/git_client.hpp"
#include "kovane/http/http_client.hpp"

namespace kovane::commands::doctor {

// Within a check's own limit, so that a silent server is reported by the check itself.
inline constexpr std::chrono::milliseconds requestLimit{1900};

// Asks the proxy at `url` (its credentials left out) whether it answers: any answer counts.
http::HttpResult askProxy(http::HttpClient& client, const std::string& url);

// The check "proxy for git": the proxy a clone of `url` goes through as libgit2
// chooses it (git's configuration before the environment), and whether it answers.
CheckResult gitProxyCheck(git::GitClient& git, http::HttpClient& client, const std::string& url);

}  // namespace kovane::commands::doctor
