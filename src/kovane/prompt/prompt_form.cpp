/*
 * Drives a PromptForm through one question: each round asks, lets `judge` decide on what was
 * typed, and ends in one of abandon, reject or accept.
 */
#include "kovane/prompt/prompt_form.hpp"

namespace kovane::prompt {

std::optional<std::string> askUntilAccepted(PromptForm& form, std::string_view question,
                                            std::string_view message,
                                            const std::function<Verdict(const std::string& typed)>& judge) {
  for (;;) {
    auto typed = form.ask(question);
    if (!typed) {
      form.abandon();
      return std::nullopt;
    }
    Verdict verdict = judge(*typed);
    // The error counts by being present, so even an empty text refuses.
    if (verdict.error) {
      form.reject(*verdict.error);
      continue;
    }
    form.accept(message, verdict.answer);
    return verdict.answer;
  }
}

}  // namespace kovane::prompt
