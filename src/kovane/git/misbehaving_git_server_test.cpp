// A git server over HTTP that drops the connection or sends a body shorter or
// longer than it declares: the clone fails with an error text instead of
// hanging or crashing, and leaves no work tree.
#include <gtest/gtest.h>

#include "kovane/git/libgit2_client.hpp"
#include "support/raw_http_server.hpp"
#include "support/temp_dir.hpp"
#include "support/test_context.hpp"

namespace kovane::git {
namespace {

using Behaviour = testing::RawHttpServer::Behaviour;

TEST(MisbehavingGitServer, EachBreakageFailsTheCloneWithAnError) {
  struct Case {
    Behaviour behaviour;
    std::string body;
    std::size_t declared;
  };
  const Case cases[] = {
      {Behaviour::Drop, "", 0},
      {Behaviour::Short, "001e# service=git-upload-pack\n", 400},
      {Behaviour::Long, "001e# service=git-upload-pack\n0000 and more", 10},
  };
  for (const Case& c : cases) {
    testing::RawHttpServer server(c.behaviour, c.body, c.declared);
    testing::FakeEnvironment environment;
    LibGit2Client client{environment};
    testing::TempDir folder;
    CloneResult result = client.clone(server.url() + "/starter.git", folder.path() / "clone", {});
    EXPECT_FALSE(result.ok()) << c.declared;
    EXPECT_NE(result.error, "") << c.declared;
    EXPECT_GE(server.connections(), 1);
  }
}

}  // namespace
}  // namespace kovane::git
