#pragma once

#include <string>

namespace kovane::platform {

// A shared library opened at run time, closed again with the object. The C
// libraries that only some commands need (libcurl, libzip, libgit2) are opened
// this way at first use, so that other commands do not pay for loading them.
class SharedLibrary {
 public:
  // Opens the library by its soname; `error()` tells why when it failed.
  explicit SharedLibrary(const char* soname);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool isOpen() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }

  // Resolves `name` into a function pointer of the declared type; false (and
  // `error()` set) when the symbol is missing.
  template <typename Function>
  bool resolve(Function& target, const char* name) {
    target = reinterpret_cast<Function>(symbol(name));
    return target != nullptr;
  }

 private:
  void* symbol(const char* name);

  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace kovane::platform
