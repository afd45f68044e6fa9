#pragma once

#include <string>
#include <vector>

#include "kovane/json/record.hpp"

namespace kovane::market {

// One published version of a starter.
struct StarterVersion {
  // The server versions this starter version supports.
  std::vector<std::string> SupportedVersions{};
  // The commit of the starter's repository that holds this version.
  std::string GitTag{};
  std::string VersionNumber{};
  KOVANE_FIELDS(StarterVersion, SupportedVersions, GitTag, VersionNumber)
};

struct StarterData {
  std::string GitUrl{};
  std::vector<StarterVersion> Version{};
  KOVANE_FIELDS(StarterData, GitUrl, Version)
};

// A starter of the marketplace: a git repository new projects are made from.
struct Starter {
  std::string DisplayName{};
  StarterData Data{};
  KOVANE_FIELDS(Starter, DisplayName, Data)
};

struct MarketQuery {
  std::vector<Starter> Query{};
  KOVANE_FIELDS(MarketQuery, Query)
};

struct StartersData {
  MarketQuery Market{};
  KOVANE_FIELDS(StartersData, Market)
};

// The marketplace's answer to the catalogue query.
struct StartersResponse {
  StartersData Data{};
  KOVANE_FIELDS(StartersResponse, Data)
};

}  // namespace kovane::market
