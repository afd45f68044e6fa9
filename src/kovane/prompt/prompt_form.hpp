#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kovane::prompt {

// How a free-text or yes/no question is put to the user and answered: styled
// and edited in place on a terminal, or as plain lines.
class PromptForm {
 public:
  virtual ~PromptForm() = default;
  // Shows `question` and reads the answer; nullopt when the question is
  // abandoned (interrupt key, end of input, a failure of the terminal).
  virtual std::optional<std::string> ask(std::string_view question) = 0;
  // Shows why the last answer was refused; the question is asked again.
  virtual void reject(std::string_view errorText) = 0;
  virtual void accept(std::string_view message, std::string_view shownAnswer) = 0;
  virtual void abandon() = 0;
};

// What a question makes of one typed answer: the answer as it is to be shown
// once accepted, or the error that refuses it.
struct Verdict {
  std::string answer{};
  std::optional<std::string> error{};
};

// Asks `question` until `judge` accepts an answer and returns that answer as
// judged; nullopt when the question is abandoned.
std::optional<std::string> askUntilAccepted(PromptForm& form, std::string_view question,
                                            std::string_view message,
                                            const std::function<Verdict(const std::string& typed)>& judge);

}  // namespace kovane::prompt
