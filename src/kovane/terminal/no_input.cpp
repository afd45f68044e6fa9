/*
 * Settles questions that cannot wait for an answer, from two environment variables.
 * refuseQuestionWithoutInput checks the mode itself and returns when input is allowed, so it can
 * stand before a question unconditionally. answerWithoutInput does not check it, so its caller has
 * to ask noInput first.
 */
#include "kovane/terminal/no_input.hpp"

#include "kovane/platform/process_exit.hpp"

namespace kovane::terminal {
namespace {

constexpr std::string_view noInputVariable = "KOVANE_CLI_NO_INPUT";
constexpr std::string_view assumeYesVariable = "KOVANE_CLI_ASSUME_YES";

// The question as a user reads it: without the blanks and the colon that lead to the answer.
std::string questionText(std::string_view question) {
  while (!question.empty() && question.back() == ' ') question.remove_suffix(1);
  // Removes one colon at most: "Enter URL: " becomes "Enter URL".
  if (question.ends_with(':')) question.remove_suffix(1);
  return std::string(question);
}

}  // namespace

bool noInput(const platform::Environment& environment) { return !environment.value(noInputVariable).empty(); }

void refuseQuestionWithoutInput(const platform::Environment& environment, std::string_view question,
                                std::string_view answeredBy) {
  if (!noInput(environment)) return;
  std::string line =
      "Cannot ask \"" + questionText(question) + "\" with " + std::string(noInputVariable) + " set";
  // With "-r" the line ends in "set: give -r instead"; without it, after "set".
  if (!answeredBy.empty()) line += ": give " + std::string(answeredBy) + " instead";
  throw platform::ProcessExit(1, line + "\n");
}

bool answerWithoutInput(Terminal& terminal, const platform::Environment& environment,
                        std::string_view question, bool defaultValue) {
  bool assumeYes = !environment.value(assumeYesVariable).empty();
  // Assuming yes can only turn a No into a Yes. The line written below names that variable
  // whenever it is set, even if the default was already yes.
  bool answer = assumeYes || defaultValue;
  terminal.write(Stream::Err, "Answered \"" + questionText(question) + "\" with " + (answer ? "Yes" : "No") +
                                  " (" + std::string(assumeYes ? assumeYesVariable : noInputVariable) +
                                  " set)\n");
  return answer;
}

}  // namespace kovane::terminal
