#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kovane/platform/process_exit.hpp"

namespace kovane::testing {

// The text with which `action` ends the process (expecting status 1), or "" when it returns.
template <typename Action>
std::string fatalText(Action&& action) {
  try {
    action();
  } catch (const platform::ProcessExit& exit) {
    EXPECT_EQ(exit.status(), 1) << exit.errorText();
    return exit.errorText();
  }
  return {};
}

}  // namespace kovane::testing
