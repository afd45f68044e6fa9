/*
 * Scripted doubles for the terminal, environment, clock, processes, git and keyring, and the
 * TestContext that joins them into one Context. A test sets the script fields, runs a command
 * against context(), then reads back what was recorded. Children and repositories handed out by
 * the doubles report into their maker's state: a child through a reference to its runner, a
 * repository through a shared record. The terminal and the clock guard their text and time with a
 * mutex, so command threads may use them while a test looks on.
 */
#include "support/test_context.hpp"

#include "kovane/prompt/no_input_prompter.hpp"
#include "kovane/prompt/terminal_prompter.hpp"
#include "support/file_text.hpp"

namespace kovane::testing {
namespace {

// Counts itself as held while it lives; shares the count, so that it may
// outlive the terminal without harm.
class FakeRawMode : public terminal::RawMode {
 public:
  explicit FakeRawMode(std::shared_ptr<std::atomic<int>> held) : held_(std::move(held)) { ++*held_; }
  ~FakeRawMode() override { --*held_; }

 private:
  std::shared_ptr<std::atomic<int>> held_;
};

// Holds the runner by reference, so the runner must outlive the children it hands out.
class FakeChild : public platform::ChildProcess {
 public:
  FakeChild(FakeProcessRunner& runner, platform::ProcessIdentity identity)
      : runner_(runner), identity_(std::move(identity)) {}
  platform::ProcessIdentity identity() const override { return identity_; }
  // Passes an empty handler, so a scripted interrupt is not played for a plain wait.
  int wait() override { return waitCatchingInterrupt({}); }
  // Returns at once, however often it is called. whileRunning runs before the interrupt, so a test
  // can change state that the handler will then see.
  int waitCatchingInterrupt(const std::function<void()>& onInterrupt) override {
    ++runner_.waits;
    if (runner_.whileRunning) runner_.whileRunning();
    if (runner_.interruptWhileRunning && onInterrupt) onInterrupt();
    return runner_.exitStatus;
  }
  // Ignores the time limit: the child has always ended, so the result is never empty.
  std::optional<int> waitFor(std::chrono::milliseconds) override { return wait(); }
  void interrupt() override { ++runner_.interrupts; }

 private:
  FakeProcessRunner& runner_;
  platform::ProcessIdentity identity_;
};

// Works on its own copy of the script, taken when the clone was made: later changes to the
// client's script do not reach it. The record is shared, so its calls appear in the client's list,
// after the clone.
class FakeGitRepository : public git::GitRepository {
 public:
  FakeGitRepository(FakeGitClient::Script script, std::shared_ptr<FakeGitClient::Record> record,
                    std::filesystem::path folder)
      : script_(std::move(script)), record_(std::move(record)), folder_(std::move(folder)) {}

  std::string fetch(const std::string& remote, const std::vector<std::string>& refspecs,
                    const git::TransferOptions& options) override {
    std::string call = "fetch " + remote;
    for (const std::string& refspec : refspecs) call += " " + refspec;
    record_->calls.push_back(call);
    record_->credentials.push_back(options.credentials);
    return script_.fetchError;
  }
  // Also clears error on success, since the scripted text is assigned either way.
  std::optional<std::filesystem::path> workTree(std::string& error) override {
    error = script_.workTreeError;
    if (!error.empty()) return std::nullopt;
    return folder_;
  }
  bool hasCommit(std::string_view id) override { return script_.commits.contains(std::string(id)); }
  bool hasLocalBranch(std::string_view name) override { return script_.branches.contains(std::string(name)); }
  std::string checkoutCommit(std::string_view id) override {
    record_->calls.push_back("checkout commit " + std::string(id));
    return script_.checkoutError;
  }
  std::string checkoutReference(std::string_view name) override {
    record_->calls.push_back("checkout reference " + std::string(name));
    return script_.checkoutError;
  }

 private:
  FakeGitClient::Script script_;
  std::shared_ptr<FakeGitClient::Record> record_;
  std::filesystem::path folder_;
};

}  // namespace

// The request is recorded before the scripted error is looked at, so failed starts show up in
// starts too. They use up no process ID: after one failure and two successes the children have
// 4242 and 4243.
platform::StartResult FakeProcessRunner::Start(const platform::StartOptions& options) {
  starts.push_back(options);
  if (!startError.empty()) return {nullptr, startError};
  platform::ProcessIdentity identity{nextPid++, "boot/2000", options.detach};
  return {std::make_unique<FakeChild>(*this, std::move(identity)), {}};
}

platform::StopOutcome FakeProcessRunner::KillAll(const platform::ProcessIdentity& root,
                                                 std::chrono::milliseconds grace) {
  stops.push_back({root, grace});
  return stopOutcome;
}

// Counts the question first, so a test can tell how often a process was polled even when no runs
// function is set.
bool FakeProcessRunner::stillRuns(const platform::ProcessIdentity& root) {
  ++runChecks;
  return !runs || runs(root);
}

std::optional<std::chrono::system_clock::time_point> FakeProcessRunner::startTime(
    const platform::ProcessIdentity&) {
  return startedAt;
}

git::CloneResult FakeGitClient::clone(const std::string& url, const std::filesystem::path& folder,
                                      const git::TransferOptions& options) {
  record->calls.push_back("clone " + url + " " + folder.string());
  record->credentials.push_back(options.credentials);
  // Folder and files are written before the error is checked, leaving a failed clone's remains for
  // the caller to deal with.
  std::filesystem::create_directories(folder);
  for (const auto& [path, content] : script.files) {
    std::filesystem::create_directories((folder / path).parent_path());
    writeText(folder / path, content);
  }
  if (options.progress) options.progress(script.progress);
  if (!script.cloneError.empty()) return git::CloneResult{nullptr, script.cloneError};
  return git::CloneResult{std::make_unique<FakeGitRepository>(script, record, folder), {}};
}

git::GitProxy FakeGitClient::proxyFor(const std::string&) { return script.proxy; }

// The text goes to its own stream's buffer and to combined_ under one lock, so the order in
// combined_ matches that of the separate buffers.
void FakeTerminal::write(terminal::Stream stream, std::string_view text) {
  std::lock_guard lock(mutex_);
  (stream == terminal::Stream::Out ? out_ : err_).append(text);
  combined_.append(text);
}

// A stream that was never set counts as no terminal.
bool FakeTerminal::isTerminal(terminal::Stream stream) const {
  std::lock_guard lock(mutex_);
  auto it = terminals_.find(stream);
  return it != terminals_.end() && it->second;
}

// Takes the next line without its "\n" or "\r\n", and nothing once the input is used up. With
// "a\r\nb" the first call returns "a" and moves position_ to 3, the second returns "b" and moves
// it to 4, the third returns nullopt. An empty line comes back as an empty string, which is not
// the end of input.
std::optional<std::string> FakeTerminal::readLine() {
  std::lock_guard lock(mutex_);
  if (position_ >= input_.size()) return std::nullopt;
  std::size_t end = input_.find('\n', position_);
  std::string line = input_.substr(position_, end == std::string::npos ? std::string::npos : end - position_);
  position_ = end == std::string::npos ? input_.size() : end + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<std::string> FakeTerminal::readSecretLine() {
  {
    // The lock is released before readLine takes it again: std::mutex is not recursive, and
    // holding it across the call would deadlock.
    std::lock_guard lock(mutex_);
    ++secretReads_;
  }
  return readLine();
}

// rawModes_ only grows, while the shared count drops again when the returned object is destroyed.
std::unique_ptr<terminal::RawMode> FakeTerminal::enterRawMode() {
  std::lock_guard lock(mutex_);
  ++rawModes_;
  return std::make_unique<FakeRawMode>(rawModesHeld_);
}

std::unique_ptr<terminal::RawMode> FakeTerminal::enterRawModeShowingCursor() { return enterRawMode(); }

int FakeTerminal::rawModesHeld() const { return *rawModesHeld_; }

// Shares position_ with readLine, so bytes and lines can be read in turn from the same input. Line
// ends are returned as they are.
std::optional<unsigned char> FakeTerminal::readByte() {
  std::lock_guard lock(mutex_);
  if (position_ >= input_.size()) return std::nullopt;
  return static_cast<unsigned char>(input_[position_++]);
}

std::string FakeTerminal::out() const {
  std::lock_guard lock(mutex_);
  return out_;
}

std::string FakeTerminal::err() const {
  std::lock_guard lock(mutex_);
  return err_;
}

std::string FakeTerminal::combined() const {
  std::lock_guard lock(mutex_);
  return combined_;
}

// The map's transparent comparison lets a string_view be looked up without building a string.
std::optional<std::string> FakeEnvironment::get(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> FakeEnvironment::entries() const {
  std::vector<std::string> result;
  for (const auto& [name, value] : values_) result.push_back(name + "=" + value);
  return result;
}

// No value removes the variable, which get tells apart from one set to an empty string.
void FakeEnvironment::set(const std::string& name, std::optional<std::string> value) {
  if (value) {
    values_[name] = *value;
  } else {
    values_.erase(name);
  }
}

// A fixed, recognisable moment: 2021-03-04T05:06:07Z.
FakeClock::FakeClock() : now_(std::chrono::sys_seconds(std::chrono::seconds(1614834367))) {}

std::chrono::system_clock::time_point FakeClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

// Moves the clock and the slept total together; advance comes through here too, so its time counts
// as slept. set changes only the clock.
void FakeClock::sleepFor(std::chrono::milliseconds duration) const {
  std::lock_guard lock(mutex_);
  now_ += duration;
  slept_ += duration;
}

void FakeClock::set(std::chrono::system_clock::time_point time) {
  std::lock_guard lock(mutex_);
  now_ = time;
}

std::chrono::milliseconds FakeClock::slept() const {
  std::lock_guard lock(mutex_);
  return slept_;
}

keyring::KeyringReply FakeKeyring::store(std::string_view account, std::string_view label,
                                         std::string_view secret) {
  if (unavailable) return {.error = *unavailable};
  // Replaces the label and secret of an account already stored.
  items[std::string(account)] = {std::string(label), std::string(secret)};
  return {};
}

keyring::KeyringReply FakeKeyring::lookup(std::string_view account) {
  if (unavailable) return {.error = *unavailable};
  auto item = items.find(account);
  // An unknown account is no error: the reply carries neither an error nor a secret.
  if (item == items.end()) return {};
  return {.secret = item->second.second};
}

keyring::KeyringReply FakeKeyring::remove(std::string_view account) {
  if (unavailable) return {.error = *unavailable};
  // Removing an account that is not there succeeds as well.
  if (auto item = items.find(account); item != items.end()) items.erase(item);
  return {};
}

TestContext::TestContext()
    : http(std::make_unique<http::HttpClient>()),
      git(std::make_unique<git::GitClient>()),
      prompter(std::make_unique<prompt::TerminalPrompter>(terminal)) {
  // HOME names the same temporary folder as paths.home(), so code that reads either one agrees.
  environment.set("HOME", paths.home().string());
}

context::Context& TestContext::context() {
  // Built on the first call and reused afterwards; the choice between processes and fakeProcesses
  // is made here once.
  if (!context_) {
    noInputPrompter_ = std::make_unique<prompt::NoInputPrompter>(*prompter, terminal, environment);
    context_ = std::make_unique<context::Context>(
        context::Context{terminal, environment, paths, clock, *http, *git,
                         processes ? *processes : fakeProcesses, *noInputPrompter_, keyring});
  }
  return *context_;
}

}  // namespace kovane::testing
