#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "kovane/context/context_fwd.hpp"
#include "kovane/http/http_client.hpp"
#include "kovane/remote/install_result.hpp"

namespace kovane::remote {

// The install request: with a file, a multipart form holding the file's bytes
// for "app/install"; otherwise the URL as JSON for "app/installUrl". Ends the
// process with status 1, before any credentials are asked for, when the file
// cannot be read.
http::HttpRequest createInstallRequest(context::Context& context, std::string_view authToken,
                                       const std::string& file, const std::string& url);

// Sends the install request ("Installing..."), prints "Done" or the server's
// failure and then the result, and gives the result.
InstallResult installApp(context::Context& context, std::string_view authToken, const std::string& file,
                         const std::string& url);

// Uploads an application archive, as `app install --file` does.
InstallResult InstallFromFile(context::Context& context, std::string_view authToken, const std::string& file);

}  // namespace kovane::remote
