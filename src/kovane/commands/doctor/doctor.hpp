#pragma once

#include <string>
#include <vector>

#include "kovane/command/command.hpp"
#include "kovane/commands/doctor/check.hpp"
#include "kovane/context/context_fwd.hpp"
#include "kovane/json/record.hpp"

namespace kovane::commands::doctor {

struct DoctorReport {
  std::vector<CheckResult> checks{};
  KOVANE_FIELDS(DoctorReport, checks)
};

// One line per check: the state, the name and the detail, and for a failure a
// second line with the fix.
std::string formatReport(const std::vector<CheckResult>& results);

// Runs every check at once, prints the report (one JSON document for
// programs) and ends with status 1 when a check failed.
void runDoctor(context::Context& context);

// The hidden `doctor`.
command::Command doctorCommand();

}  // namespace kovane::commands::doctor
