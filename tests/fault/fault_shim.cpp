// Loaded with LD_PRELOAD by the fault-injection tests only: makes write, fsync
// or rename fail with a chosen errno on the files whose path contains a chosen
// text, so that a test can watch what a failing disk leaves behind.
//
//   KOVANE_FAULT_CALL   write, fsync or rename
//   KOVANE_FAULT_PATH   a text the file's path (for rename: either path) contains
//   KOVANE_FAULT_ERRNO  the error number to fail with (default ENOSPC)
//   KOVANE_FAULT_AFTER  for write: bytes let through to those files first (default 0)
//
// With KOVANE_FAULT_CALL=open-stop nothing fails: the process stops itself
// (SIGSTOP) right after it has created such a file, so that a test can look at
// the file as it is at the moment of its creation, before anything else is done to it.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool faultOn(const char* call) {
  const char* chosen = std::getenv("KOVANE_FAULT_CALL");
  return chosen != nullptr && std::strcmp(chosen, call) == 0;
}

bool pathMatches(const char* path) {
  const char* text = std::getenv("KOVANE_FAULT_PATH");
  return path != nullptr && text != nullptr && std::strstr(path, text) != nullptr;
}

bool fdMatches(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  ssize_t length = ::readlink(link, path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  return pathMatches(path);
}

int chosenErrno() {
  const char* text = std::getenv("KOVANE_FAULT_ERRNO");
  return text != nullptr ? std::atoi(text) : ENOSPC;
}

template <class Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

std::atomic<long long> written{0};

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (faultOn("write") && fdMatches(fd)) {
    const char* after = std::getenv("KOVANE_FAULT_AFTER");
    long long allowed = after != nullptr ? std::atoll(after) : 0;
    long long sofar = written.load();
    if (sofar >= allowed) {
      errno = chosenErrno();
      return -1;
    }
    // A short write up to the allowance, as a disk that fills up gives.
    size_t part = count < static_cast<size_t>(allowed - sofar) ? count : static_cast<size_t>(allowed - sofar);
    ssize_t result = real(fd, buffer, part);
    if (result > 0) written += result;
    return result;
  }
  return real(fd, buffer, count);
}

extern "C" int fsync(int fd) {
  static auto real = next<int (*)(int)>("fsync");
  if (faultOn("fsync") && fdMatches(fd)) {
    errno = chosenErrno();
    return -1;
  }
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  static auto real = next<int (*)(const char*, const char*)>("rename");
  if (faultOn("rename") && (pathMatches(from) || pathMatches(to))) {
    errno = chosenErrno();
    return -1;
  }
  return real(from, to);
}

namespace {

int openAndStop(const char* name, const char* path, int flags, mode_t mode) {
  auto real = next<int (*)(const char*, int, ...)>(name);
  int fd = real(path, flags, mode);
  if (fd >= 0 && (flags & O_CREAT) != 0 && faultOn("open-stop") && pathMatches(path)) ::raise(SIGSTOP);
  return fd;
}

mode_t modeArgument(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openAndStop("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openAndStop("open64", path, flags, mode);
}
