/*
 * Holds the answer to a reprocess request: two lists, counted for the summary line and printed
 * with the result.
 */
#pragma once

#include <string>

#include "kovane/remote/record.hpp"

namespace kovane::commands::cms {

struct ReprocessResponse {
  remote::List<std::string> errors{};
  remote::List<std::string> updatedContent{};
  KOVANE_FIELDS(ReprocessResponse, errors, updatedContent)
};

}  // namespace kovane::commands::cms
