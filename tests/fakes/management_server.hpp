#pragma once

// A substitute for a Zolt server's management interface, listening on
// 127.0.0.1. Tests register the routes they need (each command group adds its
// own in tests/fakes/management_routes_<group>.cpp), set the credentials the
// server accepts, script tasks, and afterwards read back every request it got.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kovane::testing {

// One part of a multipart/form-data body.
struct FormPart {
  std::string name;
  std::string fileName;
  std::string contentType;
  std::string contents;
};

// A request as the server received it.
struct RecordedRequest {
  std::string method;
  // The path without the query, e.g. "/system/dump", escapes decoded.
  std::string path;
  // The request target as it was sent, escapes and query included.
  std::string target;
  // Decoded query parameters.
  std::multimap<std::string, std::string> query;
  // Header names in lower case, sorted by name.
  std::vector<std::pair<std::string, std::string>> headers;
  // Empty for a multipart/form-data request, whose parts the server decodes.
  std::string body;
  std::vector<FormPart> formParts;

  // The first header of that name (any letter case), else nullopt.
  std::optional<std::string> header(const std::string& name) const;
  // The decoded Basic credentials, nullopt when the request carries none.
  std::optional<std::pair<std::string, std::string>> basicAuth() const;
  nlohmann::json json() const { return nlohmann::json::parse(body); }
};

// What a route answers.
struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  // Waits this long before answering (for time-limit tests; keep it short).
  std::chrono::milliseconds delay{0};
  // Announces the whole body but sends only its first `dropAfter` bytes, then
  // closes the connection.
  std::optional<std::size_t> dropAfter;
  // Sends the body in chunks, declaring no length.
  bool chunked = false;
  // Further headers, such as a redirect's Location.
  std::vector<std::pair<std::string, std::string>> headers{};

  // A JSON body written compactly.
  static Reply json(const nlohmann::json& body, int status = 200);
  // An error body of the management interface: status, message and context.
  static Reply error(int status, const std::string& message);
  // Any bytes.
  static Reply raw(int status, std::string body, std::string contentType = "text/plain");
};

using Handler = std::function<Reply(const RecordedRequest& request)>;

// One status of a scripted task, as the task endpoint reports it (keys in
// lower camel case, as the server writes them).
struct TaskStep {
  nlohmann::json status;

  // startTime is RFC 3339 text; the empty text stands for the moment the task
  // was started (its starting request, or its creation), as a real server reports.
  static TaskStep waiting(const std::string& startTime = "");
  static TaskStep running(unsigned current, unsigned total, const std::string& info = "");
  // `result` is the task's result as JSON text, carried in progress.info.
  static TaskStep finished(const std::string& result, const std::string& startTime = "");
  static TaskStep failed(const std::string& info);
  // Replaces the status answered for this step (e.g. an odd state or a bad timestamp).
  static TaskStep raw(nlohmann::json status) { return TaskStep{std::move(status)}; }
};

class ManagementServer {
 public:
  // Listens on 127.0.0.1 at `port` (0: a free port) until destroyed. Throws
  // std::runtime_error when the port cannot be bound.
  explicit ManagementServer(int port = 0);
  ~ManagementServer();
  ManagementServer(const ManagementServer&) = delete;
  ManagementServer& operator=(const ManagementServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>", for KOVANE_CLI_REMOTE_URL.
  std::string url() const;

  // Only these Basic credentials are accepted; other requests get 401 with an
  // error body. Without a call every request is accepted.
  void requireAuth(const std::string& user, const std::string& password);
  // Accepts every request again, whatever its credentials.
  void allowAnyAuth();

  // Routes are matched by method and exact path ("/repo/list"), before the
  // scripted tasks. A later registration for the same route replaces the earlier one.
  void on(const std::string& method, const std::string& path, Handler handler);
  void on(const std::string& method, const std::string& path, Reply reply);

  // A route that starts a task: answers {"taskId": "<id>"} and from then on
  // GET /task/<id> answers the steps in order, repeating the last one.
  // Returns the task identifier.
  std::string onTask(const std::string& method, const std::string& path, std::vector<TaskStep> steps);
  // A task that exists without a starting route, named `id` when one is given.
  std::string addTask(std::vector<TaskStep> steps, std::optional<std::string> id = std::nullopt);

  // Every request received, in order (also refused and unrouted ones).
  std::vector<RecordedRequest> requests() const;
  // The requests to one path, in order.
  std::vector<RecordedRequest> requestsTo(const std::string& path) const;
  void clearRequests();

 private:
  struct State;
  std::shared_ptr<State> state_;
  int port_ = 0;
};

// The routes of the hand-started server (kovane-management-server): tasks that
// run for a few seconds, a finished dump, load and upgrade.
void installDemoRoutes(ManagementServer& server);
// The information endpoint answer for the hand-started server on port 2609.
void installInfoRoute(ManagementServer& server);

}  // namespace kovane::testing
