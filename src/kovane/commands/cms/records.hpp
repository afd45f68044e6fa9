/*
 * Holds the two lists of a reprocess answer, which runReprocess counts and then prints.
 */
#pragma once

#include <string>

#include "kovane/json/record.hpp"

namespace kovane::commands::cms {

struct ReprocessResponse {
  json::List<std::string> errors{};
  json::List<std::string> updatedContent{};
  KOVANE_FIELDS(ReprocessResponse, errors, updatedContent)
};

}  // namespace kovane::commands::cms
