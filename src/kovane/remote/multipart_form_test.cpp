#include "kovane/remote/multipart_form.hpp"

#include <gtest/gtest.h>

namespace kovane::remote {
namespace {

TEST(MultipartForm, HoldsOneFilePartAndTheFinalBoundary) {
  MultipartForm form("XYZ");
  using namespace std::string_literals;
  form.addFile("file", "app.jar", "PK\0\x01\r\n"s);
  form.close();
  EXPECT_EQ(form.body(),
            "--XYZ\r\n"
            "Content-Disposition: form-data; name=\"file\"; filename=\"app.jar\"\r\n"
            "Content-Type: application/octet-stream\r\n"
            "\r\n"
            "PK\0\x01\r\n"
            "\r\n--XYZ--\r\n"s);
  EXPECT_EQ(form.contentType(), "multipart/form-data; boundary=XYZ");
}

TEST(MultipartForm, AFileNameCannotBreakOutOfItsHeader) {
  MultipartForm form("B");
  form.addFile("file", "a\"b\\c\r\nX-Injected: 1.jar", "");
  EXPECT_NE(form.body().find("filename=\"a\\\"b\\\\c%0D%0AX-Injected: 1.jar\"\r\n"), std::string::npos);
  EXPECT_EQ(form.body().find("\r\nX-Injected"), std::string::npos);
}

TEST(MultipartForm, RandomBoundariesAreLongHexTextsThatDiffer) {
  std::string first = randomBoundary();
  EXPECT_EQ(first.size(), 60u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first, randomBoundary());
  EXPECT_EQ(MultipartForm().boundary().size(), 60u);
}

}  // namespace
}  // namespace kovane::remote
