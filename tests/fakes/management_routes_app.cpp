/*
 * Answers the two ways of installing an application, by upload and by URL, with the same invented
 * description. Both handlers check the request, reduce it to a file name and pass that to one
 * builder; nothing is kept between requests.
 */
#include "fakes/management_routes_app.hpp"

#include <nlohmann/json.hpp>

namespace kovane::testing {
namespace {

// Lower-case application key of a file or URL name: "my-app-1.0.jar" gives "my-app-1.0".
nlohmann::json installedApplication(const std::string& name) {
  // Cuts at the last dot only; a name without any dot is kept whole.
  std::string stem = name.substr(0, name.rfind('.'));
  return {{"applicationInstalledJson",
           {{"application",
             {{"displayName", stem},
              {"key", "com.example." + stem},
              {"deletable", true},
              {"editable", false},
              {"local", true},
              {"maxSystemVersion", "8.0.0"},
              {"minSystemVersion", "7.0.0"},
              {"modifiedTime", "2021-03-04T05:06:07.5Z"},
              {"state", "started"},
              {"url", nullptr},
              {"vendorName", "Example"},
              {"vendorUrl", "https://example.com"},
              {"version", "1.0.0"}}}}},
          {"failure", nullptr}};
}

}  // namespace

std::optional<FormPart> uploadOf(const RecordedRequest& request) {
  if (request.formParts.size() != 1) return std::nullopt;
  return request.formParts.front();
}

void installAppRoutes(ManagementServer& server) {
  server.on("POST", "/app/install", [](const RecordedRequest& request) {
    auto upload = uploadOf(request);
    if (!upload || upload->name != "file") return Reply::error(400, "Invalid application upload");
    return Reply::json(installedApplication(upload->fileName));
  });
  server.on("POST", "/app/installUrl", [](const RecordedRequest& request) {
    // With exceptions turned off, malformed text gives a value that is not an object, so it ends
    // in the 400 below. A missing "URL" reads as null and does too.
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body["URL"].is_string()) return Reply::error(400, "Invalid install request");
    std::string url = body["URL"];
    // Without a slash, `rfind` gives npos, and adding 1 wraps to 0, so the whole text is used.
    nlohmann::json answer = installedApplication(url.substr(url.rfind('/') + 1));
    answer["applicationInstalledJson"]["application"]["url"] = url;
    return Reply::json(answer);
  });
}

}  // namespace kovane::testing
