#pragma once

#include <cstring>
#include <string>
#include <vector>

namespace kovane::cli {

// A mutable argument list, as a process receives it, for tests that look at what
// the parser leaves in it.
class ArgumentList {
 public:
  explicit ArgumentList(std::vector<std::string> texts) : storage_(std::move(texts)) {
    for (std::string& text : storage_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }

  int argc() const { return static_cast<int>(pointers_.size()) - 1; }
  char** argv() { return pointers_.data(); }
  // The entry as the process would now show it.
  std::string at(std::size_t index) const {
    return std::string(pointers_[index], std::strlen(pointers_[index]));
  }

 private:
  std::vector<std::string> storage_;
  std::vector<char*> pointers_;
};

}  // namespace kovane::cli
