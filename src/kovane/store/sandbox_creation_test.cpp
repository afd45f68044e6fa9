/*
 * Checks the name rules, the wizard, the home copy and the choice of a sandbox on real folders,
 * with distributions fetched by the curl client from a local artifact server. The fixture's server
 * offers one version, 7.0.0, so questions left at their default have known answers. Input is
 * scripted, one line per question, and an empty script stands for an abandoned question. Code that
 * ends the process throws ProcessExit, whose status and text exitOf hands to the test.
 */
#include "kovane/store/sandbox_creation.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "fakes/artifact_server.hpp"
#include "fakes/fake_distribution.hpp"
#include "kovane/http/curl_http_client.hpp"
#include "kovane/store/distro.hpp"
#include "support/expect_exit.hpp"
#include "support/file_text.hpp"
#include "support/folder_entries.hpp"
#include "support/spinner_frames.hpp"
#include "support/test_context.hpp"

namespace kovane::store {
namespace {

namespace fs = std::filesystem;

// Every sandbox gets the same distribution, as the name functions compare names only.
std::vector<Sandbox> named(const std::vector<std::string>& names) {
  std::vector<Sandbox> sandboxes;
  for (const auto& name : names) sandboxes.push_back({name, "linux-sdk-7.0.0"});
  return sandboxes;
}

TEST(SandboxNames, TheValidatorRefusesShortTakenAndUnsafeNames) {
  const auto taken = named({"Sandbox1", "abc"});
  struct Case {
    std::string answer;
    std::optional<std::string> refusal;
  };
  // Each refused answer breaks one rule, so the order of the checks does not decide the expected
  // text. ' abc' passes beside the taken 'abc' because only the length check trims.
  const Case cases[] = {
      {"abc1", std::nullopt},
      {"Abc", std::nullopt},
      {" abc", std::nullopt},
      {"...", std::nullopt},
      {"ab", "Sandbox name must be at least 3 characters long"},
      {"  ab  ", "Sandbox name must be at least 3 characters long"},
      {"", "Sandbox name must be at least 3 characters long"},
      {"abc", "Sandbox with name 'abc' already exists: "},
      {"Sandbox1", "Sandbox with name 'Sandbox1' already exists: "},
      {"a/b", "Sandbox name must not contain '/' or a NUL character"},
      {"../evil", "Sandbox name must not contain '/' or a NUL character"},
      {std::string("abc\0d", 5), "Sandbox name must not contain '/' or a NUL character"},
  };
  for (const auto& c : cases) EXPECT_EQ(validateNewSandboxName(c.answer, taken), c.refusal) << c.answer;
}

TEST(SandboxNames, TheDefaultIsTheFirstFreeNumberedName) {
  struct Case {
    std::vector<std::string> existing;
    std::string name;
  };
  // All 999 default names, to run the search to its end: the last case expects 'Sandbox999'
  // although it is taken.
  std::vector<std::string> all;
  for (int n = 1; n <= 999; ++n) all.push_back("Sandbox" + std::to_string(n));
  // The second case shows that a gap is filled before the numbers go on, the third that names
  // differing in case or in a leading zero leave 'Sandbox1' free.
  const Case cases[] = {
      {{}, "Sandbox1"},
      {{"Sandbox1", "Sandbox3"}, "Sandbox2"},
      {{"sandbox1", "Sandbox01"}, "Sandbox1"},
      {all, "Sandbox999"},
  };
  for (const auto& c : cases) EXPECT_EQ(getFirstValidSandboxName(named(c.existing)), c.name);
}

class SandboxCreation : public ::testing::Test {
 protected:
  SandboxCreation() {
    // The address and the CA file are set before the client is built from this environment, so
    // that it reaches the local server and accepts its certificate.
    test.environment.set("KOVANE_CLI_ARTIFACTS_URL", repository.url());
    test.environment.set("CURL_CA_BUNDLE", repository.caFile().string());
    test.http = std::make_unique<http::CurlHttpClient>(test.environment);
    ensureDirStructure(test.context());
    repository.setVersions({"7.0.0"});
    repository.addDistribution("linux", "7.0.0");
  }

  // Writes just the folder and its data file, without the wizard: the sandbox is listed, but has
  // no home unless the test adds one.
  void makeSandbox(const std::string& name) {
    fs::create_directories(sandboxes() / name);
    testing::writeText(sandboxes() / name / ".kovane", "distro = \"linux-sdk-7.0.0\"\n");
  }
  fs::path sandboxes() { return getSandboxesDir(test.context()); }

  // Declared before `test`, so the server is built first and destroyed last, after the context
  // that holds the HTTP client.
  testing::ArtifactServer repository;
  testing::TestContext test;
};

TEST_F(SandboxCreation, TheWizardMakesTheSandboxItsDistributionAndItsHome) {
  Sandbox sandbox = SandboxCreateWizard(test.context(), "demo", "7.0.0", true);
  EXPECT_EQ(sandbox.Name, "demo");
  EXPECT_EQ(sandbox.Distro, "linux-sdk-7.0.0");
  EXPECT_EQ(testing::readText(sandboxes() / "demo/.kovane"), "distro = \"linux-sdk-7.0.0\"\n");
  for (const auto& entry : testing::fakeHomeEntries()) {
    fs::path copy = sandboxes() / "demo/home" / entry.path;
    // A link is compared by its target and then skipped, so a copy that replaced it with the file
    // it points to would fail here.
    if (entry.kind == testing::HomeEntry::Kind::Link) {
      EXPECT_EQ(fs::read_symlink(copy), entry.content);
      continue;
    }
    if (entry.kind == testing::HomeEntry::Kind::File) {
      EXPECT_EQ(testing::readText(copy), entry.content);
    }
    struct stat status {};
    // Folders are only checked for being there; for files, the mask below drops the type bits from
    // st_mode and leaves the permissions.
    ASSERT_EQ(::lstat(copy.c_str(), &status), 0) << entry.path;
    if (entry.kind == testing::HomeEntry::Kind::File) {
      EXPECT_EQ(status.st_mode & 0777, entry.mode) << entry.path;
    }
  }
  EXPECT_EQ(testing::withoutSpinnerFrames(test.terminal.err()),
            "\rLoading...\rLoading...Unzipping distro...Done\n\nSandbox 'demo' created with distro "
            "'linux-sdk-7.0.0'.\n");
  // Just the first 20 characters, the carriage return included, are compared; progress output
  // follows them.
  EXPECT_EQ(test.terminal.out().substr(0, 20), "\rDownloading distro ");
}

TEST_F(SandboxCreation, AnAbandonedOrUnsafeNameCreatesNothing) {
  // 'a/b' and '../x' fail for the slash and 'ab' for its length, and all three refusals begin with
  // 'Sandbox name must'.
  for (const char* name : {"a/b", "ab", "../x"}) {
    test.terminal.setInput("");  // the question is abandoned at once
    auto exit = testing::exitOf([&] { SandboxCreateWizard(test.context(), name, "7.0.0", true); });
    EXPECT_EQ(exit.status(), 1) << name;
    EXPECT_TRUE(exit.errorText().starts_with("Could not create sandbox: Sandbox name must"))
        << exit.errorText();
    EXPECT_TRUE(fs::is_empty(sandboxes())) << name;
    EXPECT_TRUE(fs::is_empty(sandboxes().parent_path().parent_path() / ".kovane/distributions"));
  }
  EXPECT_FALSE(fs::exists(sandboxes() / "a"));
  // No request at all: the name is settled before the version and the distribution are looked up.
  EXPECT_TRUE(repository.requests().empty());
}

TEST_F(SandboxCreation, ATakenNameIsAskedAgainOfferingTheFirstFreeName) {
  makeSandbox("Sandbox1");
  makeSandbox("Sandbox3");
  // The argument 'Sandbox1' is taken, which brings up the question. The first line answers with
  // another taken name, so it is put again, and the empty second line accepts the default,
  // Sandbox2. The version was given and needs no line.
  test.terminal.setInput("Sandbox3\n\n");
  Sandbox sandbox = SandboxCreateWizard(test.context(), "Sandbox1", "7.0.0", false);
  EXPECT_EQ(sandbox.Name, "Sandbox2");
  EXPECT_NE(test.terminal.out().find("Sandbox name (Sandbox2)"), std::string::npos) << test.terminal.out();
  EXPECT_NE(test.terminal.out().find("Sandbox with name 'Sandbox3' already exists: "), std::string::npos);
  EXPECT_EQ(testing::readText(sandboxes() / "Sandbox3/.kovane"), "distro = \"linux-sdk-7.0.0\"\n");
}

TEST_F(SandboxCreation, AnExistingHomeIsLeftAsItIs) {
  makeSandbox("demo");
  fs::create_directories(sandboxes() / "demo/home");
  testing::writeText(sandboxes() / "demo/home/mine", "mine");
  fs::create_directories(sandboxes() / "demo/.home-leftover");
  EnsuredDistro distro = EnsureDistroExists(test.context(), "linux-sdk-7.0.0");
  CopyHomeFolder(test.context(), distro.Path, "demo");
  // A file of the distribution's home would show up here if the copy had been merged into the
  // existing home.
  EXPECT_FALSE(fs::exists(sandboxes() / "demo/home/config"));
  EXPECT_EQ(testing::readText(sandboxes() / "demo/home/mine"), "mine");
}

TEST_F(SandboxCreation, AFailedCopyLeavesNoHomeBehind) {
  makeSandbox("demo");
  // Two cleanups are tested at once: this leftover of an earlier run, and the temporary folder of
  // the copy that fails below. Only the data file may remain.
  fs::create_directories(sandboxes() / "demo/.home-leftover/home");
  testing::TempDir distro;  // no home folder inside
  auto exit = testing::exitOf([&] { CopyHomeFolder(test.context(), distro.path(), "demo"); });
  EXPECT_EQ(exit.errorText(), "Could not copy home folder from distro:  open " +
                                  (distro.path() / "home").string() + ": No such file or directory\n");
  EXPECT_EQ(testing::entriesOf(sandboxes() / "demo"), std::vector<std::string>{".kovane"});
}

TEST_F(SandboxCreation, AnExistingSandboxIsPickedByNameOrFromTheList) {
  makeSandbox("abc");
  makeSandbox("Sandbox1");
  EnsuredSandbox picked = EnsureSandboxExists(test.context(), "abc", "none?", "Select sandbox:", true);
  ASSERT_TRUE(picked.Picked);
  EXPECT_EQ(picked.Picked->Name, "abc");
  EXPECT_FALSE(picked.Created);
  EXPECT_EQ(test.terminal.out(), "");

  // The list puts Sandbox1 before abc, though abc was made first, so answer 3 is abc, after the
  // create option and Sandbox1. 'Sandbox2' names no sandbox, which is why the list appears at all.
  test.terminal.setInput("3\n");
  picked = EnsureSandboxExists(test.context(), "Sandbox2", "none?", "Select sandbox:", true);
  EXPECT_EQ(picked.Picked->Name, "abc");
  EXPECT_EQ(test.terminal.out(),
            "? Select sandbox: \n  1) Create new sandbox\n  2) Sandbox1 ( linux-sdk-7.0.0 )\n  3) abc ( "
            "linux-sdk-7.0.0 "
            ")\nAnswer with a number from 1 to 3 (empty for Sandbox1 ( linux-sdk-7.0.0 )): \n");

  test.terminal.setInput("");
  EXPECT_EQ(
      testing::exitOf([&] { EnsureSandboxExists(test.context(), "", "none?", "Select:", true); }).errorText(),
      "Select failed:  interrupt\n");
}

TEST_F(SandboxCreation, CreatingFromTheListAsksForANameWithoutTheArgument) {
  makeSandbox("Sandbox1");
  test.terminal.setInput("1\n\n\n");  // create, the default name, the only version
  EnsuredSandbox picked =
      EnsureSandboxExists(test.context(), "Sandbox2", "none?", "Select sandbox to start:", true);
  ASSERT_TRUE(picked.Picked);
  EXPECT_TRUE(picked.Created);
  EXPECT_EQ(picked.Picked->Name, "Sandbox2");
  // The default happens to equal the argument 'Sandbox2', so the name alone proves little; the
  // question in the output shows that the argument was not used silently.
  EXPECT_NE(test.terminal.out().find("Sandbox name (Sandbox2)"), std::string::npos);
}

TEST_F(SandboxCreation, WithNoSandboxTheQuestionDecides) {
  // With no sandbox at all, the unknown name 'x' leads to the yes-or-no question instead of a
  // list, and 'n' gives an empty result, not an error.
  test.terminal.setInput("n\n");
  EnsuredSandbox picked =
      EnsureSandboxExists(test.context(), "x", "No sandboxes found, create one?", "Select:", true);
  EXPECT_FALSE(picked.Picked);
  EXPECT_FALSE(picked.Created);
  EXPECT_EQ(test.terminal.out(), "? No sandboxes found, create one? (Y/n) \n");

  test.terminal.setInput("\n\n\n");  // yes, the default name, the only version
  picked = EnsureSandboxExists(test.context(), "x", "No sandboxes found, create one?", "Select:", true);
  ASSERT_TRUE(picked.Picked);
  EXPECT_TRUE(picked.Created);
  // The new sandbox bears the default name, not the 'x' that was passed as first argument.
  EXPECT_EQ(picked.Picked->Name, "Sandbox1");
}

}  // namespace
}  // namespace kovane::store
