#pragma once

#include <string_view>
#include <vector>

#include "kovane/context/context_fwd.hpp"
#include "kovane/market/starters.hpp"

namespace kovane::market {

// The GraphQL query for every starter that supports a 7.x server.
extern const std::string_view starterQuery;

// The marketplace's starters, in the order of its answer, loaded from the
// endpoint of KOVANE_CLI_MARKET_URL without credentials behind a spinner.
// When no answer comes, writes "Error, check your internet connection." and
// gives no starters; an error answer or an undecodable body ends the process.
std::vector<Starter> fetchStarters(context::Context& context);

}  // namespace kovane::market
