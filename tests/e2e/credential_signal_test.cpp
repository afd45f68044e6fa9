// A request to end (SIGQUIT, SIGTERM, SIGHUP) that reaches the tool while it
// asks for credentials without echo ends it, with the terminal's modes put
// back, whenever it arrives: before the question, while the no-echo mode is
// set up, or while the answer is awaited; sent with kill or, for SIGQUIT, typed
// as Ctrl+\; also when the tool was started with these signals blocked. Many
// runs side by side, with busy threads beside them, send the signal at random
// moments. KOVANE_SIGNAL_STRESS_RUNS sets the number of runs (the suite's
// default is small; thousands make the long stress run).

#include <signal.h>
#include <termios.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "admin_fixture.hpp"

namespace kovane::testing {
namespace {

int stressRuns() {
  const char* value = std::getenv("KOVANE_SIGNAL_STRESS_RUNS");
  int runs = value != nullptr ? std::atoi(value) : 0;
  return runs > 0 ? runs : 48;
}

struct Outcome {
  int signal = 0;
  // How the signal was timed, for the report of a failed run.
  std::string moment;
  int status = 0;
  bool modesRestored = false;
  std::string error;
};

// Whether the process's group is its terminal's foreground group.
bool ownsTerminal(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(text.substr(close + 2));
  std::string state;
  long parent = 0, group = 0, session = 0, terminal = 0, foreground = 0;
  fields >> state >> parent >> group >> session >> terminal >> foreground;
  return foreground == group && group == pid;
}

class CredentialSignal : public AdminCommandTest {
 protected:
  Outcome runOnce(std::mt19937& random) {
    static constexpr int signals[] = {SIGQUIT, SIGTERM, SIGHUP};
    Outcome outcome;
    outcome.signal = signals[random() % 3];
    PtySession::Environment environment = PtySession::defaultEnvironment(runner.home());
    environment["KOVANE_CLI_REMOTE_URL"] = server.url();
    // Half the runs start with the requests to end blocked, as a parent that blocks them leaves them.
    std::vector<int> blocked;
    if (random() % 2 == 0) {
      blocked = {SIGQUIT, SIGTERM, SIGHUP, SIGINT};
      outcome.moment = "started with the signals blocked, ";
    }
    auto session = std::make_unique<PtySession>(KOVANE_BINARY, std::vector<std::string>{"repo", "list"},
                                                environment, runner.home(), 80, 24, blocked);
    std::uniform_int_distribution<int> microseconds(0, 20000);
    if (random() % 2 == 0) {
      // Any moment from the start on: the signal may come before the question.
      int delay = microseconds(random);
      outcome.moment += std::to_string(delay) + " us after the start";
      std::this_thread::sleep_for(std::chrono::microseconds(delay));
    } else {
      // A moment while the question is on the screen.
      if (!session->waitForError("Enter authentication token (<user>:<password>): ")) {
        outcome.error = session->error();
        outcome.moment += "never asked";
        return outcome;
      }
      int delay = microseconds(random) / 4;
      outcome.moment += std::to_string(delay) + " us after the question";
      std::this_thread::sleep_for(std::chrono::microseconds(delay));
    }
    if (outcome.signal == SIGQUIT && random() % 2 == 0) {
      // Ctrl+\ typed: the terminal sends the signal to its foreground process group.
      outcome.moment += ", typed";
      // A key typed before the program's session owns the terminal reaches no one.
      for (int tries = 0; tries < 1000 && !ownsTerminal(session->pid()); ++tries)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      session->send("\x1c");
    } else {
      session->signal(outcome.signal);
    }
    outcome.status = session->wait(std::chrono::seconds(10));
    termios now = session->terminalModes();
    const termios& before = session->initialModes();
    outcome.modesRestored = now.c_lflag == before.c_lflag && now.c_iflag == before.c_iflag &&
                            now.c_oflag == before.c_oflag && (now.c_lflag & ECHO) != 0;
    outcome.error = session->error();
    return outcome;
  }
};

TEST_F(CredentialSignal, ATerminationRequestAtAnyMomentOfTheQuestionEndsTheToolWithTheTerminalRestored) {
  const int runs = stressRuns();
  const unsigned workers = 4;
  std::atomic<bool> busy{true};
  std::atomic<unsigned long> spun{0};
  // Load beside the runs: threads that keep cores busy the whole time.
  std::vector<std::thread> load;
  for (int index = 0; index < 2; ++index) {
    load.emplace_back([&busy, &spun] {
      unsigned long spin = 0;
      while (busy.load(std::memory_order_relaxed)) ++spin;
      spun += spin;
    });
  }
  std::atomic<int> next{0};
  std::mutex failuresLock;
  std::vector<Outcome> failures;
  std::vector<std::thread> threads;
  for (unsigned worker = 0; worker < workers; ++worker) {
    threads.emplace_back([&, worker] {
      std::mt19937 random(std::random_device{}() + worker);
      while (next.fetch_add(1) < runs) {
        Outcome outcome = runOnce(random);
        if (outcome.status != 128 + outcome.signal || !outcome.modesRestored) {
          std::lock_guard lock(failuresLock);
          failures.push_back(outcome);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  busy = false;
  for (std::thread& thread : load) thread.join();

  for (const Outcome& failure : failures) {
    ADD_FAILURE() << "signal " << failure.signal << " " << failure.moment << ": status " << failure.status
                  << (failure.modesRestored ? "" : ", modes not restored") << ", standard error "
                  << ::testing::PrintToString(failure.error);
  }
  EXPECT_EQ(failures.size(), 0u) << "of " << runs << " runs";
  EXPECT_EQ(server.requests().size(), 0u);
}

}  // namespace
}  // namespace kovane::testing
