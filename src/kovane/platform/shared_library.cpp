/*
 * Wraps `dlopen` and `dlsym`, keeping the loader's message in `error_` when either fails.
 */
#include "kovane/platform/shared_library.hpp"

#include <dlfcn.h>

namespace kovane::platform {

SharedLibrary::SharedLibrary(const char* soname) {
  // `RTLD_NOW` makes unresolved functions fail here, not at a later call.
  handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* message = ::dlerror();
    error_ = message != nullptr ? message : "cannot open shared library";
  }
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) ::dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) {
  if (handle_ == nullptr) return nullptr;
  ::dlerror();
  // The `dlerror` call before this drops any older message, so the one read below belongs to this
  // lookup.
  void* address = ::dlsym(handle_, name);
  if (address == nullptr) {
    const char* message = ::dlerror();
    error_ = message != nullptr ? message : std::string("missing symbol ") + name;
  }
  return address;
}

}  // namespace kovane::platform
