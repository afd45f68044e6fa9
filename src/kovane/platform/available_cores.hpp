#pragma once

namespace kovane::platform {

// The cores this process may run on (its affinity), at least one.
unsigned availableCores();

}  // namespace kovane::platform
