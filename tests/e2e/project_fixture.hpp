#pragma once

// A user's machine for the project commands: a private HOME whose path holds
// a blank, a store with sandboxes and unpacked distributions, and a project
// folder whose Gradle wrapper is a fake program that records how it ran.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fakes/fake_program.hpp"
#include "support/binary_runner.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace kovane::testing {

class ProjectFixture : public ::testing::Test {
 protected:
  ProjectFixture() {
    std::filesystem::create_directories(home / ".kovane" / "sandboxes");
    std::filesystem::create_directories(home / ".kovane" / "distributions");
    std::filesystem::create_directories(project);
    writeFakeProgram(project / "gradlew");
    runner.setEnv("HOME", home.string());
    runner.setEnv("KOVANE_FAKE_RECORD", records.path().string());
    runner.setWorkingDir(project);
  }

  std::filesystem::path distroPath(const std::string& version) const {
    return home / ".kovane" / "distributions" / ("kovane-zolt-linux-sdk-" + version);
  }
  std::filesystem::path sandboxPath(const std::string& name) const {
    return home / ".kovane" / "sandboxes" / name;
  }

  // An unpacked distribution: its Java runtime, its server home template and its start script.
  void makeDistro(const std::string& version) {
    std::filesystem::path distro = distroPath(version);
    std::filesystem::create_directories(distro / "jdk");
    std::filesystem::create_directories(distro / "home" / "config");
    writeText(distro / "home" / "config" / "server.cfg", "from " + version + "\n");
    std::filesystem::create_directories(distro / "bin");
    writeFakeProgram(distro / "bin" / "server.sh");
  }

  // A sandbox on a present distribution, with or without its server home.
  void makeSandbox(const std::string& name, const std::string& version, bool withHome = true) {
    makeDistro(version);
    std::filesystem::create_directories(sandboxPath(name));
    writeText(sandboxPath(name) / ".kovane", "distro = \"linux-sdk-" + version + "\"\n");
    if (withHome) std::filesystem::create_directories(sandboxPath(name) / "home");
  }

  void link(const std::string& name) { writeText(project / ".kovane", "sandbox = \"" + name + "\"\n"); }
  std::string projectData() const { return readText(project / ".kovane"); }
  std::string realProject() const { return std::filesystem::canonical(project).string(); }

  BinaryRunner runner;
  TempDir records;
  std::filesystem::path home = runner.home() / "user home";
  std::filesystem::path project = runner.home() / "work" / "demo app";
};

}  // namespace kovane::testing
