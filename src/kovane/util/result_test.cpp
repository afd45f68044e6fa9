/*
 * Pins down how a Result tells success from failure, for a move-only value, for a string value and
 * for void.
 */
#include "kovane/util/result.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace kovane::util {
namespace {

// Both returns convert implicitly through Result's constructors, the second by moving the pointer
// in.
Result<std::unique_ptr<int>> made(bool succeed) {
  if (!succeed) return Failure{"no value today"};
  return std::make_unique<int>(7);
}

TEST(Result, HoldsTheValueOrTheErrorNeverBoth) {
  Result<std::unique_ptr<int>> good = made(true);
  ASSERT_TRUE(good);
  // The first star gives the unique_ptr, the second its int.
  EXPECT_EQ(**good, 7);
  EXPECT_EQ(good.error(), "");
  std::unique_ptr<int> taken = std::move(good).value();  // a value that only moves can be taken out
  EXPECT_EQ(*taken, 7);

  Result<std::unique_ptr<int>> bad = made(false);
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "no value today");
  // value() does not check ok() itself; std::get throws because the variant holds the error.
  EXPECT_THROW(bad.value(), std::bad_variant_access);
}

TEST(Result, AFailureWithAnEmptyTextIsStillAFailure) {
  // The empty-string-on-success form could not tell these apart.
  Result<std::string> emptyValue{std::string()};
  // Value and error are both std::string here, so only the variant's index separates them.
  Result<std::string> emptyFailure{Failure{""}};
  EXPECT_TRUE(emptyValue.ok());
  EXPECT_FALSE(emptyFailure.ok());
  Result<void> done;
  Result<void> failed{Failure{""}};
  EXPECT_TRUE(done.ok());
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(Result<void>(Failure{"disk full"}).error(), "disk full");
}

}  // namespace
}  // namespace kovane::util
