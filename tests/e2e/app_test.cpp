/*
 * Runs "app install" as a child process against the substitute management server and checks both
 * ends of the exchange: the request the server recorded and the text and status the command left.
 * The fixture's constructor adds the app routes to a server that already demands credentials, and
 * a test may then replace a route's answer before it runs the command. Files to upload are written
 * below the runner's home, so relative paths on the command line resolve there. Expected output is
 * compared after the spinner's frames are taken out, because their number depends on timing.
 */
#include <filesystem>
#include <fstream>

#include "admin_fixture.hpp"
#include "fakes/management_routes_app.hpp"

namespace kovane::testing {
namespace {

class AppInstall : public AdminCommandTest {
 protected:
  // The base constructor has already set the accepted credentials and the environment, so only the
  // routes are added here.
  AppInstall() { installAppRoutes(server); }

  // A file below the runner's home, which is also its working folder.
  std::filesystem::path writeFile(const std::string& relative, const std::string& contents) {
    std::filesystem::path path = runner.home() / relative;
    // An ofstream does not create folders, so without this a nested path such as build/libs/x.jar
    // would silently write nothing.
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so the contents are on disk
    // before a command is started.
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }
};

// The record the command prints after an install, with the indentation and closing blank line it
// uses. The name serves for both the display name and the key: "my-app" gives the key
// "com.example.my-app". An upload has an empty url, and an empty failure still prints its field.
std::string installedRecord(const std::string& name, const std::string& url,
                            const std::string& failure = "") {
  return R"({
    "ApplicationInstalledJson": {
        "Application": {
            "DisplayName": ")" +
         name + R"(",
            "Key": "com.example.)" +
         name + R"(",
            "Deletable": true,
            "Editable": false,
            "Local": true,
            "MaxSystemVersion": "8.0.0",
            "MinSystemVersion": "7.0.0",
            "ModifiedTime": "2021-03-04T05:06:07.5Z",
            "State": "started",
            "Url": ")" +
         url + R"(",
            "VendorName": "Example",
            "VendorUrl": "https://example.com",
            "Version": "1.0.0"
        }
    },
    "Failure": ")" +
         failure + R"("
}

)";
}

TEST_F(AppInstall, AUrlAloneIsSentAsJsonWithoutAnyPrompt) {
  RunResult result = runner.run({"app", "install", "-u", "http://example.com/apps/my-app.jar"});
  EXPECT_EQ(result.status, 0) << result.err;
  auto requests = server.requestsTo("/app/installUrl");
  ASSERT_EQ(requests.size(), 1u);
  // The body ends with a newline, which is part of what is compared.
  EXPECT_EQ(requests[0].body, "{\"URL\":\"http://example.com/apps/my-app.jar\"}\n");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  EXPECT_EQ(withoutSpinnerFrames(result.err),
            "\rInstalling...Done\n" + installedRecord("my-app", "http://example.com/apps/my-app.jar"));
  EXPECT_EQ(result.out, "");
}

TEST_F(AppInstall, AGivenUrlIsNotValidatedAndTheServersRefusalEndsWithStatus1) {
  // Replaces the answer installed by the fixture, so the refusal comes from the server and shows
  // that the command passed the text on unchecked.
  server.on("POST", "/app/installUrl", Reply::error(400, "Invalid URL [not a url]"));
  RunResult result = runner.run({"app", "i", "--url", "not a url"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(withoutSpinnerFrames(result.err), "\rInstalling...400 Invalid URL [not a url]\n");
}

TEST_F(AppInstall, AFileIsUploadedAsAFormPartNamedAfterItsLastPathElement) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after the embedded NUL; a plain literal would end there. The NUL,
  // the line breaks, the dashes that resemble a boundary and the non-UTF-8 byte would each expose
  // an upload that treats the file as text.
  const std::string contents = "PK\x03\x04\0\r\n--not-a-boundary\r\n\xff"s;
  writeFile("build/libs/my-app-1.0.jar", contents);
  RunResult result = runner.run({"app", "install", "-f", "build/libs/my-app-1.0.jar"});
  EXPECT_EQ(result.status, 0) << result.err;
  auto requests = server.requestsTo("/app/install");
  ASSERT_EQ(requests.size(), 1u);
  auto upload = uploadOf(requests[0]);
  ASSERT_TRUE(upload.has_value());
  EXPECT_EQ(upload->name, "file");
  EXPECT_EQ(upload->fileName, "my-app-1.0.jar");
  EXPECT_EQ(upload->contentType, "application/octet-stream");
  EXPECT_EQ(upload->contents, contents);
  // The form is sent whole with its exact length: one part and the closing boundary.
  std::string type = requests[0].header("content-type").value_or("");
  const std::string prefix = "multipart/form-data; boundary=";
  ASSERT_EQ(type.rfind(prefix, 0), 0u) << type;
  // The boundary differs between runs, so its length is taken from what follows the prefix in the
  // header.
  std::size_t boundary = type.size() - prefix.size();
  // Adds up the opening boundary line, the two part headers with their blank line, the contents,
  // and the line break with the closing boundary. Here that is 72 + 42 header bytes, 26 bytes of
  // contents and 12 bytes of dashes and line breaks plus twice the boundary: a boundary of 40
  // characters gives 232.
  std::size_t formLength =
      (2 + boundary + 2) +
      std::string("Content-Disposition: form-data; name=\"file\"; filename=\"my-app-1.0.jar\"\r\n").size() +
      std::string("Content-Type: application/octet-stream\r\n\r\n").size() + contents.size() +
      (2 + 2 + boundary + 2 + 2);
  EXPECT_EQ(requests[0].header("content-length"), std::to_string(formLength));
  // Walks the whole header list, adding 1 for each match, so a second Content-Type would show as
  // 2.
  int contentTypes = 0;
  for (const auto& [name, value] : requests[0].headers) contentTypes += name == "content-type";
  EXPECT_EQ(contentTypes, 1);
  EXPECT_EQ(withoutSpinnerFrames(result.err), "\rInstalling...Done\n" + installedRecord("my-app-1.0", ""));
}

TEST_F(AppInstall, WithNeitherFlagTheUserChoosesAndIsAskedForAnExistingFile) {
  writeFile("app.jar", "jar");
  // The answers show how input is read: "x" and " u" are refused, the latter because a leading
  // blank is not trimmed, while "F" is taken as "f". The empty line and missing.jar are then
  // refused as paths before app.jar is accepted.
  RunResult result = runner.run({"app", "install"}, "x\n u\nF\n\nmissing.jar\napp.jar\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(withoutSpinnerFrames(result.err)
                .rfind("Must provide either URL [u] or file [f] option: "
                       "Please type [u] for URL or [f] for file:  "
                       "Please type [u] for URL or [f] for file:  "
                       "Enter path to file: Path to file can not be empty: "
                       "File 'missing.jar' does not exist: \rInstalling...Done\n",
                       0),
            0u)
      << result.err;
  EXPECT_EQ(server.requestsTo("/app/install").size(), 1u);
}

TEST_F(AppInstall, AChosenUrlIsAskedForUntilItIsAbsolute) {
  // "not a url" and the empty line each bring their own message. A path with a leading slash is
  // enough to be accepted, with no scheme or host.
  RunResult result = runner.run({"app", "install"}, "u\nnot a url\n\n/apps/tool.jar\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(withoutSpinnerFrames(result.err)
                .rfind("Must provide either URL [u] or file [f] option: Enter URL: "
                       "URL 'not a url' is not valid: URL can not be empty: "
                       "\rInstalling...Done\n",
                       0),
            0u)
      << result.err;
  EXPECT_EQ(bodySentTo("/app/installUrl"), "{\"URL\":\"/apps/tool.jar\"}\n");
}

TEST_F(AppInstall, WithBothFlagsTheChosenOneIsUsedWithoutAFurtherPrompt) {
  writeFile("app.jar", "jar");
  // The input holds only the choice, so a further prompt would find no answer.
  RunResult byUrl = runner.run({"app", "install", "-u", "http://h/x.jar", "-f", "app.jar"}, "u\n");
  EXPECT_EQ(byUrl.status, 0);
  EXPECT_EQ(withoutSpinnerFrames(byUrl.err).rfind(
                "Must provide either URL [u] or file [f] option: \rInstalling...", 0),
            0u);
  EXPECT_EQ(bodySentTo("/app/installUrl"), "{\"URL\":\"http://h/x.jar\"}\n");

  // The server keeps the first run's request, but this choice goes to the other route, so each
  // route still has exactly one.
  RunResult byFile = runner.run({"app", "install", "-u", "http://h/x.jar", "-f", "app.jar"}, "f\n");
  EXPECT_EQ(byFile.status, 0);
  ASSERT_EQ(server.requestsTo("/app/install").size(), 1u);
  EXPECT_EQ(uploadOf(server.requestsTo("/app/install")[0])->fileName, "app.jar");
}

TEST_F(AppInstall, AFailureInASuccessfulAnswerIsPrintedInPlaceOfDone) {
  // The answer has status 200 and a lower-case "failure" key; the command prints it as "Failure"
  // in the record and still ends with status 0.
  server.on("POST", "/app/installUrl", Reply::json({{"failure", "Application [x] is already installed"}}));
  RunResult result = runner.run({"app", "install", "-u", "http://h/x.jar"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      withoutSpinnerFrames(result.err)
          .rfind(
              "\rInstalling...Application [x] is already installed\n{\n    \"ApplicationInstalledJson\": {",
              0),
      0u)
      << result.err;
  EXPECT_TRUE(result.err.ends_with("    \"Failure\": \"Application [x] is already installed\"\n}\n\n"));
}

TEST_F(AppInstall, AFileThatCannotBeReadEndsWithStatus1NamingItBeforeCredentialsAreAsked) {
  // Both variables are removed, so the command would have to ask for credentials if it got that
  // far before opening the file.
  runner.setEnv("KOVANE_CLI_REMOTE_USER", std::nullopt);
  runner.setEnv("KOVANE_CLI_REMOTE_PASS", std::nullopt);
  std::filesystem::create_directories(runner.home() / "build");
  // One path does not exist and the other is a folder, which exists but has no contents to upload.
  for (const char* path : {"/nonexistent/app.jar", "build"}) {
    RunResult result = runner.run({"app", "install", "-f", path});
    EXPECT_EQ(result.status, 1) << path;
    EXPECT_NE(result.err.find(std::string("'") + path + "'"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("authentication"), std::string::npos) << result.err;
  }
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace kovane::testing
