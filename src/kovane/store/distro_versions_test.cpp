/*
 * Checks how the repository's version listing is fetched, filtered and ranked, and how a command
 * settles on one version. The fake repository is told what to publish, and typed answers are set
 * on the terminal before the call that asks. Results are compared together with the terminal
 * output, since warnings and the question itself are part of the behaviour. Failures are observed
 * through exitOf, which captures the exit status and error text.
 */
#include "kovane/store/distro_versions.hpp"

#include <gtest/gtest.h>

#include "fakes/artifact_server.hpp"
#include "kovane/http/curl_http_client.hpp"
#include "support/expect_exit.hpp"
#include "support/spinner_frames.hpp"
#include "support/test_context.hpp"

namespace kovane::store {
namespace {

class DistroVersions : public ::testing::Test {
 protected:
  DistroVersions() : test(freshContext()) {}

  // A context that reaches the repository; one per case, so that each case's output stands alone.
  std::unique_ptr<testing::TestContext> freshContext() {
    auto context = std::make_unique<testing::TestContext>();
    context->environment.set("KOVANE_CLI_ARTIFACTS_URL", repository.url());
    context->environment.set("CURL_CA_BUNDLE", repository.caFile().string());
    context->http = std::make_unique<http::CurlHttpClient>(context->environment);
    return context;
  }

  // Must stay declared before the context: members are initialised in this order, and
  // freshContext() already asks the repository for its address.
  testing::ArtifactServer repository;
  std::unique_ptr<testing::TestContext> test;
};

TEST_F(DistroVersions, ListsPublishedVersionsInTheirOrderWithoutSnapshotsOrNonVersions) {
  struct Case {
    std::vector<std::string> published;
    std::vector<std::string> kept;
    std::string warnings;
  };
  // A pre-release of exactly SNAPSHOT is dropped in any case, but SNAPSHOT.1 is kept. "7.0.0 "
  // fails because of its trailing space. "v7.1" and "7.1" are the same version, yet both stay,
  // each in its own spelling.
  const Case cases[] = {
      {{"7.0.0", "7.1.0-SNAPSHOT", "7.1.0-B1", "6.15.0"}, {"7.0.0", "7.1.0-B1", "6.15.0"}, ""},
      {{"7.1.0-snapshot", "7.1.0-SNAPSHOT.1", "7.1.0-SnapShot"}, {"7.1.0-SNAPSHOT.1"}, ""},
      {{"latest", "7.0.0", "7.0.0 "},
       {"7.0.0"},
       "Could not parse distro version: latest Invalid Semantic Version\n"
       "Could not parse distro version: 7.0.0  Invalid Semantic Version\n"},
      {{"v7.1", "7.1"}, {"v7.1", "7.1"}, ""},
      {{}, {}, ""},
  };
  for (const auto& c : cases) {
    auto own = freshContext();
    repository.setVersions(c.published);
    std::vector<std::string> kept;
    for (const auto& entry : getAllVersions(own->context(), "linux")) kept.push_back(entry.Version);
    EXPECT_EQ(kept, c.kept);
    // Spinner frames depend on timing, so they are taken out before the comparison. An exact match
    // then shows that dropped snapshots cause no warning.
    EXPECT_EQ(testing::withoutSpinnerFrames(own->terminal.err()), "\rLoading..." + c.warnings);
  }
}

TEST_F(DistroVersions, TheSearchIsAPlainGetForTheFlavour) {
  repository.setVersions({"7.0.0"});
  getAllVersions(test->context(), "linux");
  auto requests = repository.requestsTo("/api/search/versions");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // A multimap is sorted by key, so the comparison does not depend on the order of the parameters
  // in the URL.
  EXPECT_EQ(requests[0].query, (std::multimap<std::string, std::string>{{"a", "kovane-zolt-linux-sdk"},
                                                                        {"g", "com.kovane.zolt"}}));
  EXPECT_FALSE(requests[0].header("authorization"));
  EXPECT_FALSE(requests[0].header("content-type"));
}

// Covers an error status, a successful reply whose body is not valid JSON, and an address whose
// scheme is unsupported. The last shows that the message names the flavour that was looked up.
TEST_F(DistroVersions, AFailedSearchEndsTheProcess) {
  repository.setVersionsReply(testing::Reply::raw(500, "broken"));
  EXPECT_EQ(testing::exitOf([&] { getAllVersions(test->context(), "linux"); }).status(), 1);
  repository.setVersionsReply(testing::Reply::raw(200, "{not json", "application/json"));
  EXPECT_EQ(testing::exitOf([&] { getAllVersions(test->context(), "linux"); }).status(), 1);

  test->environment.set("KOVANE_CLI_ARTIFACTS_URL", "ftp://127.0.0.1");
  auto exit = testing::exitOf([&] { getAllVersions(test->context(), "linux"); });
  EXPECT_EQ(exit.errorText(),
            "Could not load latest version for os: linux unsupported protocol scheme \"ftp\"\n");
}

TEST_F(DistroVersions, TheLatestIsTheHighestByPrecedenceAndTheFirstOfEqualOnes) {
  struct Case {
    std::vector<std::string> versions;
    std::string latest;
  };
  // Numbers are compared as numbers, so 1.10.0 beats 1.9.0. "7.1" and "v7.1.0+build" rank equal,
  // so whichever comes first wins, and the result is its canonical text: "7.1.0" or "7.1.0+build".
  const Case cases[] = {
      {{"7.0.0", "7.1.0-B1", "6.15.0"}, "7.1.0-B1"},
      {{"7.1", "v7.1.0+build"}, "7.1.0"},
      {{"v7.1.0+build", "7.1"}, "7.1.0+build"},
      {{"1.10.0", "1.9.0"}, "1.10.0"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    std::vector<VersionResult> list;
    for (const auto& text : c.versions) list.push_back({text, false});
    EXPECT_EQ(findLatestVersion(test->context(), list), c.latest);
  }
  // An entry that does not parse costs a warning and is skipped; it does not end the search.
  findLatestVersion(test->context(), {{"junk", false}, {"7.0.0", false}});
  EXPECT_EQ(test->terminal.err(), "Could not parse remote distro version: junk Invalid Semantic Version\n");
}

TEST_F(DistroVersions, SettlesTheRequestedVersionOrAsks) {
  struct Case {
    std::string name;
    std::vector<std::string> published;
    std::string requested;
    std::string answer;  // typed into the numbered list; unused when nothing is asked
    std::string version;
    bool asked;
    std::string message;
  };
  // The first two rows match the listing after the request is made canonical, so nothing is asked.
  // 9.9.9 is valid but unlisted, and answer 1 picks 7.0.0. An empty answer takes the preselection.
  // "7.1" becomes 7.1.0 and misses its own entry, but the highest version's canonical name is no
  // option either, so the first option, "7.1", is preselected.
  const Case cases[] = {
      {"with v", {"7.0.0", "7.1.0"}, "v7.0.0", "", "7.0.0", false, ""},
      {"missing patch", {"7.0.0"}, "7.0", "", "7.0.0", false, ""},
      {"unlisted", {"7.0.0", "9.0.0"}, "9.9.9", "1", "7.0.0", true, ""},
      {"not a version", {"7.0.0"}, "abc", "1", "7.0.0", true, "'abc' is not a valid distro version."},
      {"blank", {"7.0.0", "7.1.0-B1"}, "  ", "", "7.1.0-B1", true, ""},
      {"listed only in another form", {"7.1", "7.0.0"}, "7.1", "", "7.1", true, ""},
      {"pick by name", {"7.0.0", "7.1.0"}, "", "linux-sdk-7.0.0", "7.0.0", true, ""},
  };
  for (const auto& c : cases) {
    auto own = freshContext();
    // The added newline turns an empty answer into an empty line, which accepts the preselection,
    // rather than into the end of input.
    own->terminal.setInput(c.answer + "\n");
    repository.setVersions(c.published);
    EXPECT_EQ(ensureVersionCorrect(own->context(), c.requested), c.version) << c.name;
    EXPECT_EQ(own->terminal.out().find("Kovane Zolt distribution:") != std::string::npos, c.asked) << c.name;
    // Only the start is compared, because the loading text follows: a malformed request is
    // reported before the listing is fetched. Rows without a message get the exact check below.
    EXPECT_EQ(own->terminal.err().substr(0, c.message.size()), c.message) << c.name;
    if (c.message.empty()) {
      EXPECT_EQ(testing::withoutSpinnerFrames(own->terminal.err()), "\rLoading...") << c.name;
    }
  }
}

TEST_F(DistroVersions, TheListOffersShortNamesAndPreselectsTheLatest) {
  repository.setVersions({"7.0.0", "7.1.0-SNAPSHOT", "7.1.0-B1", "6.15.0"});
  test->terminal.setInput("\n");
  EXPECT_EQ(ensureVersionCorrect(test->context(), ""), "7.1.0-B1");
  // The snapshot is removed before numbering, so the options run from 1 to 3 without a gap.
  EXPECT_EQ(test->terminal.out(),
            "? Kovane Zolt distribution: \n"
            "  1) linux-sdk-7.0.0\n"
            "  2) linux-sdk-7.1.0-B1\n"
            "  3) linux-sdk-6.15.0\n"
            "Answer with a number from 1 to 3 (empty for linux-sdk-7.1.0-B1): \n");
}

// The highest version, "7.1", has the canonical name linux-sdk-7.1.0, but its option reads
// linux-sdk-7.1. The empty answer must therefore return the first option, 7.0.0, and not the
// unlisted 7.1.0.
TEST_F(DistroVersions, WhenTheLatestHasNoOptionOfItsNameTheFirstOptionIsPreselected) {
  repository.setVersions({"7.0.0", "7.1"});
  test->terminal.setInput("\n");
  EXPECT_EQ(ensureVersionCorrect(test->context(), ""), "7.0.0");
  EXPECT_NE(test->terminal.out().find("(empty for linux-sdk-7.0.0)"), std::string::npos)
      << test->terminal.out();
}

TEST_F(DistroVersions, NoVersionToPickOrAnInterruptedPickEndsTheProcess) {
  // The only published version is a snapshot, so the filter leaves no option.
  repository.setVersions({"7.1.0-SNAPSHOT"});
  auto exit = testing::exitOf([&] { ensureVersionCorrect(test->context(), ""); });
  EXPECT_EQ(exit.status(), 1);
  EXPECT_EQ(exit.errorText(), "Distribution select error:  please provide options to select from\n");

  repository.setVersions({"7.0.0"});
  // Without even a newline the input ends at the question, which counts as an interrupt and not as
  // accepting the preselection.
  test->terminal.setInput("");
  exit = testing::exitOf([&] { ensureVersionCorrect(test->context(), "9.0.0"); });
  EXPECT_EQ(exit.errorText(), "Distribution select error:  interrupt\n");
}

}  // namespace
}  // namespace kovane::store
