// Extracts one archive with the tool's own Unzip, for bench/unzip.sh: the
// user-facing command tree has no command for it.
//
//   kovane_unzip_bench ARCHIVE DESTINATION [THREADS]    (THREADS 0: one per core)
#include <chrono>
#include <cstdio>
#include <string>

#include "kovane/archive/unzip.hpp"
#include "kovane/context/context.hpp"
#include "kovane/context/system_context.hpp"
#include "kovane/platform/process_exit.hpp"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: %s ARCHIVE DESTINATION [THREADS]\n", argv[0]);
    return 2;
  }
  unsigned threads = argc == 4 ? static_cast<unsigned>(std::stoul(argv[3])) : 0;
  kovane::context::SystemContext system;
  kovane::context::Context& context = system.context();
  int status = 0;
  try {
    auto start = std::chrono::steady_clock::now();
    auto names = kovane::archive::Unzip(argv[1], argv[2], threads);
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    context.err(std::to_string(names.size()) + " entries in " + std::to_string(elapsed.count()) + " s\n");
  } catch (const kovane::platform::ProcessExit& exit) {
    context.err(exit.errorText());
    status = exit.status();
  }
  context.terminal.flush();
  return status;
}
