#include "kovane/remote/install_from_file.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "kovane/platform/process_exit.hpp"
#include "support/test_context.hpp"

namespace kovane::remote {
namespace {

// Answers every request with one JSON text and keeps the requests.
class AnsweringHttpClient : public http::HttpClient {
 public:
  explicit AnsweringHttpClient(std::string answer) : answer_(std::move(answer)) {}

  http::HttpResult send(const http::HttpRequest& request, std::chrono::milliseconds) override {
    requests.push_back(request);
    http::HttpResponse response;
    response.status = 200;
    response.body = http::makeStringBody(answer_);
    return {.response = std::move(response), .error = {}};
  }

  std::vector<http::HttpRequest> requests;

 private:
  std::string answer_;
};

class InstallFromFileTest : public ::testing::Test {
 protected:
  InstallFromFileTest() {
    auto client = std::make_unique<AnsweringHttpClient>(
        R"({"applicationinstalledjson":{"APPLICATION":{"displayName":"My app","modifiedTime":"2021-03-04T05:06:07Z"}}})");
    http = client.get();
    test.http = std::move(client);
    test.environment.set("KOVANE_CLI_REMOTE_URL", "http://127.0.0.1:9");
  }

  testing::TestContext test;
  AnsweringHttpClient* http;
};

TEST_F(InstallFromFileTest, UploadsTheArchiveAndGivesTheDecodedResult) {
  std::filesystem::create_directories(test.paths.currentFolder() / "build/libs");
  std::ofstream(test.paths.currentFolder() / "build/libs/app-1.0.jar") << "archive bytes";
  InstallResult result = InstallFromFile(test.context(), "admin:secret", "build/libs/app-1.0.jar");

  EXPECT_EQ(result.ApplicationInstalledJson.Application.DisplayName, "My app");
  EXPECT_EQ(result.ApplicationInstalledJson.Application.ModifiedTime.text(), "2021-03-04T05:06:07Z");
  ASSERT_EQ(http->requests.size(), 1u);
  const http::HttpRequest& request = http->requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, "http://127.0.0.1:9/app/install");
  std::string type = request.header("Content-Type").value_or("");
  ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
  std::string boundary = type.substr(30);
  EXPECT_EQ(request.body,
            "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"app-1.0.jar\"\r\n"
                "Content-Type: application/octet-stream\r\n\r\narchive bytes\r\n--" +
                boundary + "--\r\n");
  // Every field is printed under its own name, empty ones included.
  EXPECT_TRUE(
      test.terminal.err().ends_with("Installing...Done\n"
                                    R"({
    "ApplicationInstalledJson": {
        "Application": {
            "DisplayName": "My app",
            "Key": "",
            "Deletable": false,
            "Editable": false,
            "Local": false,
            "MaxSystemVersion": "",
            "MinSystemVersion": "",
            "ModifiedTime": "2021-03-04T05:06:07Z",
            "State": "",
            "Url": "",
            "VendorName": "",
            "VendorUrl": "",
            "Version": ""
        }
    },
    "Failure": ""
}

)")) << test.terminal.err();
}

TEST_F(InstallFromFileTest, AnUnreadableFileEndsWithStatus1NamingThePathBeforeAnythingIsSent) {
  for (const char* path : {"missing.jar", "."}) {
    try {
      InstallFromFile(test.context(), "", path);
      FAIL() << path;
    } catch (const platform::ProcessExit& exit) {
      EXPECT_EQ(exit.status(), 1);
      EXPECT_NE(exit.errorText().find(std::string("'") + path + "'"), std::string::npos) << exit.errorText();
    }
  }
  EXPECT_TRUE(http->requests.empty());
  EXPECT_EQ(test.terminal.err(), "");
}

}  // namespace
}  // namespace kovane::remote
