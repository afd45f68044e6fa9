// The credentials file, where no keyring answers, is readable by its owner
// alone from the moment it exists: the tool is stopped right after it creates
// the file, and the file is looked at then.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "fakes/management_routes_repo.hpp"
#include "fakes/management_server.hpp"
#include "support/binary_runner.hpp"
#include "support/exec_arguments.hpp"
#include "support/temp_dir.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

TEST(CredentialsFile, IsPrivateFromItsCreationWhateverTheUmask) {
  ManagementServer server;
  server.requireAuth("admin", "secret");
  installRepoRoutes(server);
  // With mask 0000 nothing is taken from the mode the tool asks for, so a plain 0666 would show as
  // such; 0022 would turn it into 0644.
  for (mode_t mask : {0000, 0022, 0002}) {
    // A new home each round, so that the login has to create the file again.
    TempDir home;
    std::map<std::string, std::string> environment{{"PATH", "/usr/bin:/bin"}, {"HOME", home.path().string()}};
    ASSERT_EQ(runProgram(KOVANE_BINARY, {"remote", "add", "staging", server.url()}, environment, "",
                         home.path(), std::chrono::seconds(30))
                  .status,
              0);
    // Set only after the remote has been added, so that the shim can stop the login alone.
    environment["LD_PRELOAD"] = KOVANE_FAULT_SHIM;
    environment["KOVANE_FAULT_CALL"] = "open-stop";
    environment["KOVANE_FAULT_PATH"] = "/.kovane/credentials";
    environment["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=0";
    // Built before the fork, which leaves the child only plain system calls to make before execve.
    ExecArguments arguments(KOVANE_BINARY, {"remote", "login", "staging", "--auth", "admin:secret"},
                            environment);

    // The umask belongs to the whole process and passes through fork and execve; the parent takes
    // its old one back straight after the fork, before an assertion can leave the test.
    mode_t previous = ::umask(mask);
    pid_t pid = ::fork();
    if (pid == 0) {
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, STDIN_FILENO);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::execve(KOVANE_BINARY, arguments.argv(), arguments.envp());
      ::_exit(127);
    }
    ::umask(previous);
    ASSERT_GT(pid, 0);

    int status = 0;
    // Without WUNTRACED this would wait for an exit that a stopped child never reaches.
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the tool created no credentials file (status " << status << ")";
    int created = 0;
    for (const auto& entry : fs::directory_iterator(home.path() / ".kovane")) {
      // The shim matches a part of the path, so the file may carry a suffix after this name.
      if (!entry.path().filename().string().starts_with("credentials")) continue;
      ++created;
      struct stat file {};
      ASSERT_EQ(::lstat(entry.path().c_str(), &file), 0);
      // 077 covers the group and other bits: 0600 gives 0, while 0644 would give 044.
      EXPECT_EQ(file.st_mode & 077, 0u)
          << entry.path() << " mode " << std::oct << (file.st_mode & 07777) << " under umask " << mask;
    }
    // With no file found, the loop above would have checked nothing and still passed.
    EXPECT_EQ(created, 1);
    ::kill(pid, SIGCONT);
    // Reports only the end of the tool, so the login may create a matching file just once: a
    // second stop would go unseen here.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat written {};
    ASSERT_EQ(::stat((home.path() / ".kovane" / "credentials").c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 07777, 0600u);
  }
}

}  // namespace
}  // namespace kovane::testing
