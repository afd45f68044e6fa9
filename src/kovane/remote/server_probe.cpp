#include "kovane/remote/server_probe.hpp"

#include "kovane/context/context.hpp"

namespace kovane::remote {

ProbeResult probeServer(context::Context& context, const std::string& url) {
  http::HttpRequest request;
  request.url = url;
  request.connectTimeLimit = probeConnectLimit;
  auto began = context.clock.now();
  http::HttpResult result = context.http.send(request, probeLimit);
  ProbeResult probe;
  probe.took = std::chrono::duration_cast<std::chrono::milliseconds>(context.clock.now() - began);
  if (!result.ok()) {
    // The reason alone: the caller knows what it asked.
    std::string asked = request.method + " " + url + ": ";
    probe.error = result.error.starts_with(asked) ? result.error.substr(asked.size()) : result.error;
    return probe;
  }
  probe.answered = true;
  probe.status = result.response->status;
  return probe;
}

}  // namespace kovane::remote
