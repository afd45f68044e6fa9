#include "kovane/commands/doctor/parallel_checks.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace kovane::commands::doctor {
namespace {

using namespace std::chrono_literals;

TEST(ParallelChecks, ResultsKeepTheOrderGivenAndAThrowingCheckFails) {
  std::vector<Check> checks{
      {"slow",
       [] {
         std::this_thread::sleep_for(50ms);
         return passed("slow", "done");
       }},
      {"fast", [] { return failed("fast", "broken", "mend it"); }},
      {"throws", []() -> CheckResult { throw std::runtime_error("no such thing"); }},
  };
  std::vector<CheckResult> results = runInParallel(std::move(checks), 5s);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].name, "slow");
  EXPECT_EQ(results[0].state, "ok");
  EXPECT_EQ(results[1].fix, "mend it");
  EXPECT_EQ(results[2].name, "throws");
  EXPECT_EQ(results[2].state, "fail");
  EXPECT_EQ(results[2].detail, "no such thing");
}

TEST(ParallelChecks, ChecksRunAtOnceAndOneThatOutlastsTheLimitIsReportedWithoutHoldingTheOthers) {
  // Each check waits until all three have started: run one after another they would never finish.
  auto started = std::make_shared<std::atomic<int>>(0);
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  auto waitForAll = [started](std::string name) {
    return [started, name] {
      ++*started;
      while (started->load() < 3) std::this_thread::sleep_for(1ms);
      return passed(name, "together");
    };
  };
  std::vector<Check> checks{
      {"one", waitForAll("one")}, {"two", waitForAll("two")}, {"stuck", [started, released] {
                                                                 ++*started;
                                                                 released.wait();
                                                                 return passed("stuck", "late");
                                                               }}};
  std::vector<CheckResult> results = runInParallel(std::move(checks), 300ms);
  release->set_value();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].detail, "together");
  EXPECT_EQ(results[1].detail, "together");
  EXPECT_EQ(results[2].state, "fail");
  EXPECT_EQ(results[2].detail, "no result within 300 ms");
}

}  // namespace
}  // namespace kovane::commands::doctor
