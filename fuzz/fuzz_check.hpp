#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kovane::fuzz {

// A property of the code under test that failed: says which, and aborts, which
// libFuzzer reports as a crash and the replay test as a failure.
[[noreturn]] inline void fail(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "property failed: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void check(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) fail(what, detail);
}

}  // namespace kovane::fuzz
