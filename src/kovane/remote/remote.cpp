#include "kovane/remote/remote.hpp"

#include "kovane/context/context.hpp"

namespace kovane::remote {
namespace {

bool startsWithHttp(std::string_view text) {
  if (text.size() < 4) return false;
  for (std::size_t index = 0; index < 4; ++index) {
    char c = text[index];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "http"[index]) return false;
  }
  return true;
}

}  // namespace

RemoteData GetActiveRemote(context::Context& context) {
  std::string text = context.environment.value("KOVANE_CLI_REMOTE_URL");
  // A scheme is matched without regard to letter case, so "HTTP://host" has one.
  if (!text.empty() && !startsWithHttp(text)) text = "http://" + text;
  std::string error;
  auto url = ParseMarshalledUrl(text, error);
  if (!url) url = ParseMarshalledUrl(defaultRemoteUrl, error);
  return RemoteData{*url, context.environment.value("KOVANE_CLI_REMOTE_USER"),
                    context.environment.value("KOVANE_CLI_REMOTE_PASS")};
}

}  // namespace kovane::remote
