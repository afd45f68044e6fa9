#pragma once

namespace kovane::util {

// Asks the user the styled questions: free text, yes/no and a selection.
class Prompter {
 public:
  virtual ~Prompter() = default;
};

}  // namespace kovane::util
