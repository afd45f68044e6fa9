#pragma once

#include <functional>
#include <string>

#include "kovane/json/record.hpp"

namespace kovane::commands::doctor {

// How one check of the doctor went: "ok", "fail", or "skip" (nothing to check here).
struct CheckResult {
  std::string name{};
  std::string state{};
  std::string detail{};
  // For a failure: the command to run, the package to install or the setting to change.
  std::string fix{};
  KOVANE_FIELDS(CheckResult, name, state, detail, fix)

  bool failed() const { return state == "fail"; }
};

CheckResult passed(std::string name, std::string detail);
CheckResult failed(std::string name, std::string detail, std::string fix);
CheckResult skipped(std::string name, std::string detail);

// A check to run: its name (for the result of one that runs out of time) and the work.
struct Check {
  std::string name{};
  std::function<CheckResult()> run{};
};

}  // namespace kovane::commands::doctor
