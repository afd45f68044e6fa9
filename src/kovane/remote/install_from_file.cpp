#include "kovane/remote/install_from_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <fmt/format.h>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "kovane/context/context.hpp"
#include "kovane/files/current_folder.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/platform/unique_fd.hpp"
#include "kovane/remote/multipart_form.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/response.hpp"
#include "kovane/terminal/output_mode.hpp"
#include "kovane/util/quoted_text.hpp"
#include "kovane/util/result.hpp"

namespace kovane::remote {
namespace {

// The whole file, or the reason it cannot be had.
util::Result<std::string> readWholeFile(const std::filesystem::path& path) {
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return util::Failure{std::strerror(errno)};
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return util::Failure{std::strerror(errno)};
  if (S_ISDIR(info.st_mode)) return util::Failure{std::strerror(EISDIR)};
  std::string contents;
  char buffer[1 << 16];
  while (true) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got == 0) return contents;
    if (got < 0) {
      if (errno == EINTR) continue;
      return util::Failure{std::strerror(errno)};
    }
    contents.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

http::HttpRequest createInstallRequest(context::Context& context, std::string_view authToken,
                                       const std::string& file, const std::string& url) {
  if (!file.empty()) {
    util::Result<std::string> contents = readWholeFile(files::resolveFromCurrentFolder(context.paths, file));
    if (!contents)
      throw platform::ProcessExit(
          1, fmt::format("Unable to read application file '{}': {}\n", file, contents.error()));
    MultipartForm form;
    form.addFile("file", std::filesystem::path(file).filename().string(), *contents);
    form.close();
    http::HttpRequest request = CreateRequest(context, authToken, "POST", "app/install", form.body());
    request.setHeader("Content-Type", form.contentType());
    return request;
  }
  if (!url.empty()) {
    http::HttpRequest request =
        CreateRequest(context, authToken, "POST", "app/installUrl", json::encodeRequestBody({{"URL", url}}));
    request.setHeader("Content-Type", "application/json");
    return request;
  }
  // No command gets here: the choice of file or URL always gives one of them.
  throw platform::ProcessExit(1, "Either file or URL is required\n");
}

InstallResult installApp(context::Context& context, std::string_view authToken, const std::string& file,
                         const std::string& url) {
  http::HttpRequest request = createInstallRequest(context, authToken, file, url);
  InstallResult result = fetchRecord<InstallResult>(context, request, "Installing");
  if (result.Failure.empty()) {
    terminal::progressLine(context.terminal, context.environment, "Done\n");
  } else {
    context.err(util::escapeControls(result.Failure) + "\n");
  }
  terminal::printResult(context.terminal, context.environment, result);
  return result;
}

InstallResult InstallFromFile(context::Context& context, std::string_view authToken,
                              const std::string& file) {
  return installApp(context, authToken, file, "");
}

}  // namespace kovane::remote
