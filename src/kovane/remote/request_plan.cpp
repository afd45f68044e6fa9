/*
 * Describes a request as JSON and as text instead of sending it, then leaves the command by
 * throwing a ProcessExit with status 0.
 */
#include "kovane/remote/request_plan.hpp"

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/terminal/dry_run.hpp"

namespace kovane::remote {

nlohmann::json requestPlan(const http::HttpRequest& request) {
  nlohmann::json plan = {{"dryRun", true}, {"method", request.method}, {"url", request.url}};
  if (request.body) {
    // Parsing without exceptions marks a bad body as discarded; it is then shown as a plain
    // string, while valid JSON is nested as a value.
    nlohmann::json body = nlohmann::json::parse(*request.body, nullptr, false);
    plan["body"] = body.is_discarded() ? nlohmann::json(*request.body) : body;
  }
  return plan;
}

void showRequestPlan(context::Context& context, const http::HttpRequest& request) {
  nlohmann::json plan = requestPlan(request);
  std::string text = fmt::format("Would send {} {}\n", request.method, request.url);
  if (request.body) {
    std::string_view body = *request.body;
    // The format below adds its own line end, so "{}\n" would otherwise leave a blank line.
    if (body.ends_with('\n')) body.remove_suffix(1);
    text += fmt::format("with the body {}\n", body);
  }
  terminal::printPlan(context.terminal, context.environment, text, plan);
  throw platform::ProcessExit(0, "");
}

}  // namespace kovane::remote
