#pragma once

// For tests: runs an action that is expected to end the process and returns
// the platform::ProcessExit it threw.

#include <gtest/gtest.h>

#include <utility>

#include "kovane/platform/process_exit.hpp"

namespace kovane::testing {

template <class Action>
platform::ProcessExit exitOf(Action&& action) {
  try {
    std::forward<Action>(action)();
  } catch (const platform::ProcessExit& exit) {
    return exit;
  }
  ADD_FAILURE() << "the action did not end the process";
  return platform::ProcessExit(-1, "(no exit)");
}

}  // namespace kovane::testing
