#pragma once

// For headers that only pass a context on: the whole bundle (context.hpp) is
// included where a member is used.
namespace kovane::context {
struct Context;
}  // namespace kovane::context
