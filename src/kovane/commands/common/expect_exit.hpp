#pragma once

// For tests: runs an action that is expected to end the process and returns
// the util::ProcessExit it threw.

#include <gtest/gtest.h>

#include <utility>

#include "kovane/util/process_exit.hpp"

namespace kovane::commands::common {

template <class Action>
util::ProcessExit exitOf(Action&& action) {
  try {
    std::forward<Action>(action)();
  } catch (const util::ProcessExit& exit) {
    return exit;
  }
  ADD_FAILURE() << "the action did not end the process";
  return util::ProcessExit(-1, "(no exit)");
}

}  // namespace kovane::commands::common
