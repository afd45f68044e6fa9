#include "support/port_turn.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kovane::testing {

PortTurn::PortTurn(int port) {
  auto path = std::filesystem::temp_directory_path() / ("kovane-e2e-port-" + std::to_string(port) + ".lock");
  fd_ = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
  // A lock file made by another user may open for reading only; flock does not mind.
  if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ >= 0) ::flock(fd_, LOCK_EX);
}

PortTurn::~PortTurn() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace kovane::testing
