#include "kovane/commands/doctor/parallel_checks.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <fmt/format.h>

namespace kovane::commands::doctor {
namespace {

struct Results {
  std::mutex mutex;
  std::condition_variable finished;
  std::vector<std::optional<CheckResult>> slots;
  std::size_t pending = 0;
};

}  // namespace

CheckResult passed(std::string name, std::string detail) {
  return {std::move(name), "ok", std::move(detail), ""};
}

CheckResult failed(std::string name, std::string detail, std::string fix) {
  return {std::move(name), "fail", std::move(detail), std::move(fix)};
}

CheckResult skipped(std::string name, std::string detail) {
  return {std::move(name), "skip", std::move(detail), ""};
}

std::vector<CheckResult> runInParallel(std::vector<Check> checks, std::chrono::milliseconds limit) {
  auto results = std::make_shared<Results>();
  results->slots.resize(checks.size());
  results->pending = checks.size();
  std::vector<std::thread> threads;
  threads.reserve(checks.size());
  for (std::size_t index = 0; index < checks.size(); ++index) {
    threads.emplace_back([results, index, run = std::move(checks[index].run), name = checks[index].name] {
      CheckResult result;
      try {
        result = run();
      } catch (const std::exception& error) {
        result = failed(name, error.what(), "");
      }
      std::lock_guard lock(results->mutex);
      results->slots[index] = std::move(result);
      --results->pending;
      results->finished.notify_all();
    });
  }
  std::unique_lock lock(results->mutex);
  results->finished.wait_for(lock, limit, [&] { return results->pending == 0; });
  // A finished check's thread is joined, so that what its libraries keep per
  // thread is released before the process ends; a stuck one is left to itself.
  std::vector<bool> done;
  for (const auto& slot : results->slots) done.push_back(slot.has_value());
  lock.unlock();
  for (std::size_t index = 0; index < threads.size(); ++index) {
    if (done[index]) {
      threads[index].join();
    } else {
      threads[index].detach();
    }
  }
  lock.lock();
  std::vector<CheckResult> out;
  out.reserve(checks.size());
  for (std::size_t index = 0; index < checks.size(); ++index) {
    if (results->slots[index]) {
      out.push_back(*results->slots[index]);
    } else {
      out.push_back(failed(checks[index].name, fmt::format("no result within {} ms", limit.count()),
                           "look at what this check reaches: it does not answer"));
    }
  }
  return out;
}

}  // namespace kovane::commands::doctor
