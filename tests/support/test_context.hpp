#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kovane/context/context.hpp"
#include "support/temp_dir.hpp"

namespace kovane::testing {

// Captures what a command writes and feeds it scripted input.
class FakeTerminal : public terminal::Terminal {
 public:
  void write(terminal::Stream stream, std::string_view text) override;
  void flush() override {}
  bool isTerminal(terminal::Stream stream) const override;
  int width(terminal::Stream) const override { return width_; }
  bool colourEnabled() const override { return colour_; }
  std::optional<std::string> readLine() override;
  std::optional<std::string> readSecretLine() override;
  std::unique_ptr<terminal::RawMode> enterRawMode() override;
  std::unique_ptr<terminal::RawMode> enterRawModeShowingCursor() override;
  std::optional<unsigned char> readByte() override;

  // Input: whole text, read line by line or byte by byte.
  void setInput(std::string text) {
    input_ = std::move(text);
    position_ = 0;
  }
  void setTerminal(terminal::Stream stream, bool isTerminal) { terminals_[stream] = isTerminal; }
  void setWidth(int columns) { width_ = columns; }
  void setColour(bool enabled) { colour_ = enabled; }

  std::string out() const;
  std::string err() const;
  // Both streams in the order written, for tests of interleaving.
  std::string combined() const;
  int secretReads() const { return secretReads_; }
  int rawModesEntered() const { return rawModes_; }
  // Raw modes entered and not yet released: 0 once every question has let go.
  int rawModesHeld() const;
  // A terminal on both ends that takes colour and cursor codes, as a user's does.
  void makeInteractive() {
    setTerminal(terminal::Stream::In, true);
    setTerminal(terminal::Stream::Out, true);
    setColour(true);
  }

 private:
  mutable std::mutex mutex_;
  std::string out_, err_, combined_;
  std::string input_;
  std::size_t position_ = 0;
  std::map<terminal::Stream, bool> terminals_;
  int width_ = 0;
  bool colour_ = false;
  int secretReads_ = 0;
  int rawModes_ = 0;
  std::shared_ptr<std::atomic<int>> rawModesHeld_ = std::make_shared<std::atomic<int>>(0);
};

class FakeEnvironment : public platform::Environment {
 public:
  std::optional<std::string> get(std::string_view name) const override;
  std::vector<std::string> entries() const override;
  void set(const std::string& name, std::optional<std::string> value);

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

// Home and current folder are fresh temporary folders.
class FakePaths : public files::Paths {
 public:
  std::filesystem::path home() override { return home_.path(); }
  std::filesystem::path currentFolder() override { return current_ ? *current_ : folder_.path(); }
  void setCurrentFolder(std::filesystem::path folder) { current_ = std::move(folder); }

 private:
  TempDir home_;
  TempDir folder_;
  std::optional<std::filesystem::path> current_;
};

// Time stands still unless a test moves it; sleeping moves it instead of waiting.
class FakeClock : public platform::Clock {
 public:
  FakeClock();
  std::chrono::system_clock::time_point now() const override;
  void sleepFor(std::chrono::milliseconds duration) const override;
  void set(std::chrono::system_clock::time_point time);
  void advance(std::chrono::milliseconds duration) const { sleepFor(duration); }
  std::chrono::milliseconds slept() const;

 private:
  mutable std::mutex mutex_;
  mutable std::chrono::system_clock::time_point now_;
  mutable std::chrono::milliseconds slept_{0};
};

// Starts nothing: records what it is asked to start and stop, and plays the
// children's part as scripted.
class FakeProcessRunner : public platform::ProcessRunner {
 public:
  struct Stop {
    platform::ProcessIdentity root;
    std::chrono::milliseconds grace;
  };

  platform::StartResult Start(const platform::StartOptions& options) override;
  platform::ProcessIdentity self() const override { return selfIdentity; }
  platform::StopOutcome KillAll(const platform::ProcessIdentity& root,
                                std::chrono::milliseconds grace) override;
  bool stillRuns(const platform::ProcessIdentity& root) override;
  std::optional<std::chrono::system_clock::time_point> startTime(
      const platform::ProcessIdentity& identity) override;

  // Script: a non-empty startError makes every start fail with it; otherwise
  // a child gets the next process ID (and leads a group when detached), and
  // waiting for it runs `whileRunning`, then, with `interruptWhileRunning`,
  // plays one interrupt, then ends with `exitStatus`.
  std::string startError;
  std::int64_t nextPid = 4242;
  std::function<void()> whileRunning;
  bool interruptWhileRunning = false;
  int exitStatus = 0;
  platform::ProcessIdentity selfIdentity{777, "boot/1000", false};
  platform::StopOutcome stopOutcome = platform::StopOutcome::Stopped;
  // Whether the start of an identity still runs, asked each time (every identity runs without it).
  std::function<bool(const platform::ProcessIdentity&)> runs;
  // The start time of every identity.
  std::optional<std::chrono::system_clock::time_point> startedAt;

  // What happened.
  std::vector<platform::StartOptions> starts;
  std::vector<Stop> stops;
  int waits = 0;
  int interrupts = 0;
  std::atomic<int> runChecks = 0;
};

// A git client that talks to no remote: a clone makes the folder and writes
// the scripted files into it (also when it then fails), the repository knows
// the scripted commits and branches, and every operation is recorded.
class FakeGitClient : public git::GitClient {
 public:
  struct Script {
    std::map<std::string, std::string> files{};  // relative path: content
    std::set<std::string> commits{};
    std::set<std::string> branches{};
    // What the remote writes as its progress during a clone.
    std::string progress = "Receiving objects: 100%\r\n";
    std::string cloneError{}, fetchError{}, workTreeError{}, checkoutError{};
    // What proxyFor answers, for any URL.
    git::GitProxy proxy{};
  };
  // "clone <url> <folder>", "fetch <remote> <refspec>...", "checkout commit <id>",
  // "checkout reference <name>", in order.
  struct Record {
    std::vector<std::string> calls{};
    std::vector<std::optional<http::BasicAuth>> credentials{};  // of every clone and fetch
  };

  git::CloneResult clone(const std::string& url, const std::filesystem::path& folder,
                         const git::TransferOptions& options) override;
  git::GitProxy proxyFor(const std::string& url) override;

  Script script{};
  std::shared_ptr<Record> record = std::make_shared<Record>();
};

// A keyring in memory; with `unavailable` set it answers nothing, as a
// machine without a session bus.
class FakeKeyring : public keyring::Keyring {
 public:
  keyring::KeyringReply store(std::string_view account, std::string_view label,
                              std::string_view secret) override;
  keyring::KeyringReply lookup(std::string_view account) override;
  keyring::KeyringReply remove(std::string_view account) override;

  std::optional<std::string> unavailable{};
  // Account to label and secret.
  std::map<std::string, std::pair<std::string, std::string>, std::less<>> items{};
};

// A Context made of doubles. Members are public so that a test can script them;
// http, git, processes and prompter can be replaced (or set) before context() is first called;
// the prompter is the real one, drawing on the fake terminal, and the context's asks through it
// behind the no-input mode, as a command's does.
class TestContext {
 public:
  TestContext();

  context::Context& context();

  FakeTerminal terminal;
  FakeEnvironment environment;
  FakePaths paths;
  FakeClock clock;
  std::unique_ptr<http::HttpClient> http;
  std::unique_ptr<git::GitClient> git;
  // The process runner unless `processes` is set.
  FakeProcessRunner fakeProcesses;
  std::unique_ptr<platform::ProcessRunner> processes;
  std::unique_ptr<prompt::Prompter> prompter;
  FakeKeyring keyring;

 private:
  std::unique_ptr<prompt::Prompter> noInputPrompter_;
  std::unique_ptr<context::Context> context_;
};

}  // namespace kovane::testing
