#include "kovane/remote/remote.hpp"

namespace kovane::remote {

RemoteData GetActiveRemote(context::Context& context) {
  std::string text = context.environment.value("KOVANE_CLI_REMOTE_URL");
  if (!text.empty() && !text.starts_with("http")) text = "http://" + text;
  std::string error;
  auto url = ParseMarshalledUrl(text, error);
  if (!url) url = ParseMarshalledUrl(defaultRemoteUrl, error);
  return RemoteData{*url, context.environment.value("KOVANE_CLI_REMOTE_USER"),
                    context.environment.value("KOVANE_CLI_REMOTE_PASS")};
}

}  // namespace kovane::remote
