/*
 * Fetches the marketplace's list of starters by posting one fixed GraphQL query and moving the
 * records out of the parsed answer. Progress and failure messages go to the context's error
 * output. A failed request yields an empty list, which looks the same to the caller as an answer
 * without starters.
 */
#include "kovane/market/catalogue.hpp"

#include <chrono>

#include "kovane/context/context.hpp"
#include "kovane/json/json_writer.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/response.hpp"
#include "kovane/remote/settings.hpp"

namespace kovane::market {

// Line 13 is indented with three tabs and two blanks, as the marketplace's
// published query is.
const std::string_view starterQuery =
    "{\n"
    "  market {\n"
    "    query(\n"
    "      query: \"type='com.kovane.app.market:starter' AND data.version.supportedVersions LIKE '7.*'\"\n"
    "    ) {\n"
    "      displayName\n"
    "      ... on com_kovane_app_market_Starter {\n"
    "        data {\n"
    "          ... on com_kovane_app_market_Starter_Data {\n"
    "            gitUrl\n"
    "            version {\n"
    "              supportedVersions\n"
    "\t\t\t  versionNumber\n"
    "              gitTag\n"
    "            }\n"
    "          }\n"
    "        }\n"
    "      }\n"
    "    }\n"
    "  }\n"
    "}";

std::vector<Starter> fetchStarters(context::Context& context) {
  // The inner braces form a name and value pair, which nlohmann::json turns into an object with
  // one member, query.
  std::string body = json::encodeRequestBody({{"query", starterQuery}});
  http::HttpRequest request =
      remote::CreateRequest(context, "", "POST", remote::marketUrl(context.environment), std::move(body));
  http::HttpResult result = remote::SendRequestCustom(context, request, "Loading starters from kovane market",
                                                      std::chrono::minutes(1));
  // The response is dereferenced below, so this check has to come first.
  if (!result.ok()) {
    context.err("Error, check your internet connection.\n");
    return {};
  }
  StartersResponse response;
  remote::parseShortResponse(*result.response, response, remote::longestListing,
                             request.method + " " + http::withoutUserInfo(request.url));
  context.err("Done.\n");
  // A member of a local is not moved implicitly; without std::move the whole vector would be
  // copied.
  return std::move(response.Data.Market.Query);
}

}  // namespace kovane::market
