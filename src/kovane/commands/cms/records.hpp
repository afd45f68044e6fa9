#pragma once

#include <string>

#include "kovane/commands/common/record.hpp"

namespace kovane::commands::cms {

struct ReprocessResponse {
  common::List<std::string> errors{};
  common::List<std::string> updatedContent{};
  KOVANE_FIELDS(ReprocessResponse, errors, updatedContent)
};

}  // namespace kovane::commands::cms
