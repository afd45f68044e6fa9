/*
 * Runs a plain HTTP server on loopback that records each request and answers it from scripted
 * routes and tasks. One handler serves the registered methods: it copies the library's request
 * into a RecordedRequest, asks State::answer for a Reply, and sends that with its delay, early end
 * or chunks. Tests change routes, tasks and credentials while the server's threads read them, so
 * one mutex guards them all. Scripted routes run outside that mutex, which lets them take it
 * themselves. A task started through onTask is then polled at /task/<id>, moving one step per
 * poll.
 */
#include "fakes/management_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "fakes/loopback_http.hpp"
#include "kovane/json/timestamp.hpp"

namespace kovane::testing {
namespace {

// Changes ASCII letters only, whatever the locale. Header names are stored in this form, so
// lookups can compare them exactly.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

// Collects six bits per character and emits a byte whenever eight are there. "TWE=" has the values
// 19, 22 and 4: after W, 12 bits give 77 ('M') and leave 4; after E, 10 bits give 97 ('a') and
// leave 2, which are dropped. Old high bits stay in the buffer, hence the mask. Decoding stops at
// the first '=', and any other character outside the alphabet gives nullopt.
std::optional<std::string> decodeBase64(const std::string& text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    std::size_t value = alphabet.find(c);
    if (value == std::string::npos) return std::nullopt;
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

}  // namespace

// Only the wanted name is lowered here, so the recorded names must be lower case already. The
// first match wins when a header is repeated.
std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  std::string wanted = lower(name);
  for (const auto& [key, value] : headers) {
    if (key == wanted) return value;
  }
  return std::nullopt;
}

// Splits at the first colon, so a password may hold colons: "su:a:b" gives "su" and "a:b". A
// missing header, another scheme, bad Base64 or no colon all give nullopt, which answer() treats
// as wrong credentials.
std::optional<std::pair<std::string, std::string>> RecordedRequest::basicAuth() const {
  auto value = header("Authorization");
  if (!value || !value->starts_with("Basic ")) return std::nullopt;
  auto decoded = decodeBase64(value->substr(6));
  if (!decoded) return std::nullopt;
  std::size_t colon = decoded->find(':');
  if (colon == std::string::npos) return std::nullopt;
  return std::make_pair(decoded->substr(0, colon), decoded->substr(colon + 1));
}

Reply Reply::json(const nlohmann::json& body, int status) {
  Reply reply;
  reply.status = status;
  reply.body = body.dump();
  return reply;
}

Reply Reply::error(int status, const std::string& message) {
  return json({{"status", status},
               {"message", message},
               {"context", {{"authenticated", false}, {"principals", nlohmann::json::array()}}}},
              status);
}

Reply Reply::raw(int status, std::string body, std::string contentType) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.contentType = std::move(contentType);
  return reply;
}

namespace {

// An empty startTime is a mark: answer() fills it with the time the task was started. The "id" is
// left out here and added there too.
nlohmann::json statusOf(const std::string& state, const std::string& startTime, unsigned current,
                        unsigned total, const std::string& info) {
  return {{"description", "Scripted task"},
          {"name", "scripted"},
          {"state", state},
          {"application", "com.kovane.app.system"},
          {"user", "user:system:su"},
          {"startTime", startTime},
          {"progress", {{"info", info}, {"current", current}, {"total", total}}}};
}

}  // namespace

TaskStep TaskStep::waiting(const std::string& startTime) {
  return TaskStep{statusOf("WAITING", startTime, 0, 0, "")};
}

TaskStep TaskStep::running(unsigned current, unsigned total, const std::string& info) {
  return TaskStep{statusOf("RUNNING", "", current, total, info)};
}

// The result travels as the progress info, with progress at 1 of 1.
TaskStep TaskStep::finished(const std::string& result, const std::string& startTime) {
  return TaskStep{statusOf("FINISHED", startTime, 1, 1, result)};
}

TaskStep TaskStep::failed(const std::string& info) { return TaskStep{statusOf("FAILED", "", 0, 0, info)}; }

struct ManagementServer::State {
  struct Task {
    std::vector<TaskStep> steps;
    // Counts polls since the last start and may run past the last step; answer() limits it.
    std::size_t next = 0;
    std::chrono::system_clock::time_point startedAt = std::chrono::system_clock::now();
    // A step's serialized status, with the start time it was written for, so that a replay can
    // tell whether the text is stale.
    struct Answer {
      std::string text{};
      bool showsStart = false;
      std::chrono::system_clock::time_point startedAt{};
    };
    std::vector<Answer> answers{};
  };

  httplib::Server server;
  std::thread thread;
  // Guards the members below, but not the server and its thread.
  mutable std::mutex mutex;
  std::map<std::pair<std::string, std::string>, Handler> routes;
  std::map<std::string, Task> tasks;
  std::optional<std::pair<std::string, std::string>> credentials;
  std::vector<RecordedRequest> requests;
  int taskCounter = 0;

  // Records the request before checking credentials, so refused requests show up in requests()
  // too. A route registered for a /task/ path wins over the scripted task of that name.
  Reply answer(const RecordedRequest& request) {
    Handler handler;
    {
      std::lock_guard lock(mutex);
      requests.push_back(request);
      if (credentials && request.basicAuth() != credentials) return Reply::error(401, "Unauthorized");
      auto route = routes.find({request.method, request.path});
      if (route == routes.end() && request.method == "GET" && request.path.starts_with("/task/")) {
        auto task = tasks.find(request.path.substr(6));
        if (task == tasks.end()) return Reply::error(404, "Task not found");
        Task& scripted = task->second;
        // The last step repeats for ever: with three steps, five polls get steps 0, 1, 2, 2, 2.
        // addTask refuses an empty list, for which the subtraction would wrap around.
        std::size_t index = std::min(scripted.next, scripted.steps.size() - 1);
        ++scripted.next;
        // Each step's answer is written once (once per start when it shows the start
        // time), so that a large result is served quickly.
        if (scripted.answers.size() != scripted.steps.size())
          scripted.answers.assign(scripted.steps.size(), {});
        Task::Answer& answer = scripted.answers[index];
        if (answer.text.empty() || (answer.showsStart && answer.startedAt != scripted.startedAt)) {
          nlohmann::json status = scripted.steps[index].status;
          if (status.is_object() && !status.contains("id")) status["id"] = task->first;
          // The default "x" is not empty, so a status without a startTime is left without one;
          // only a field that is present and empty is filled in.
          answer.showsStart = status.is_object() && status.value("startTime", "x").empty();
          if (answer.showsStart) {
            status["startTime"] = json::Timestamp::fromTimePoint(scripted.startedAt).text();
          }
          answer.startedAt = scripted.startedAt;
          answer.text = status.dump();
        }
        return Reply::raw(200, answer.text, "application/json");
      }
      if (route == routes.end()) return Reply::error(404, "Not Found: " + request.path);
      handler = route->second;
    }
    // Called on a copy after the lock is released: the handler made by onTask locks the same
    // mutex, which would deadlock otherwise.
    return handler(request);
  }
};

// The handler holds a raw pointer because a shared one would make the state own itself through its
// server and never be freed.
ManagementServer::ManagementServer(int port) : state_(std::make_shared<State>()) {
  // The server lives inside the state, so its handlers may point at it.
  auto handle = [state = state_.get()](const httplib::Request& in, httplib::Response& out) {
    RecordedRequest request;
    request.method = in.method;
    request.path = in.path;
    request.target = in.target;
    for (const auto& [name, value] : in.params) request.query.emplace(name, value);
    for (const auto& [name, value] : in.headers) request.headers.emplace_back(lower(name), value);
    request.body = in.body;
    for (const auto& [name, part] : in.files)
      request.formParts.push_back({part.name, part.filename, part.content_type, part.content});
    Reply reply = state->answer(request);
    // The mutex is free during the pause, so a slow reply does not hold up requests on other
    // threads.
    if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
    out.status = reply.status;
    for (const auto& [name, value] : reply.headers) out.set_header(name, value);
    if (reply.dropAfter) {
      // Shared, since the library calls the provider after this handler has returned. With a body
      // of 100 bytes and dropAfter 40, a length of 100 is announced and 40 bytes are sent.
      auto body = std::make_shared<std::string>(reply.body);
      std::size_t keep = std::min(*reply.dropAfter, body->size());
      out.set_content_provider(body->size(), reply.contentType,
                               [body, keep](std::size_t, std::size_t, httplib::DataSink& sink) {
                                 if (keep > 0) sink.write(body->data(), keep);
                                 return false;  // closes the connection before the announced end
                               });
    } else if (reply.chunked) {
      sendChunked(out, std::make_shared<std::string>(std::move(reply.body)), reply.contentType);
    } else {
      out.set_content(reply.body, reply.contentType);
    }
  };
  // Any path, also one whose decoded form holds a line end, which "." does not match.
  for (const char* pattern : {R"([\s\S]*)"}) {
    // The library matches everything and State::answer picks the route, so routes can be added or
    // replaced while the server runs.
    state_->server.Get(pattern, handle);
    state_->server.Post(pattern, handle);
    state_->server.Put(pattern, handle);
    state_->server.Delete(pattern, handle);
    state_->server.Patch(pattern, handle);
  }
  // Binding comes first: a failure throws before any thread exists, and requests can be sent as
  // soon as the constructor returns.
  port_ = bindToLoopback(state_->server, port);
  state_->thread = serveInBackground(state_->server);
}

// The thread uses the server inside the state, so it must have ended before the state is freed.
ManagementServer::~ManagementServer() {
  state_->server.stop();
  if (state_->thread.joinable()) state_->thread.join();
}

std::string ManagementServer::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void ManagementServer::requireAuth(const std::string& user, const std::string& password) {
  std::lock_guard lock(state_->mutex);
  state_->credentials = std::make_pair(user, password);
}

void ManagementServer::allowAnyAuth() {
  std::lock_guard lock(state_->mutex);
  state_->credentials.reset();
}

// Paths match exactly, without patterns, and a second call for the same method and path replaces
// the first.
void ManagementServer::on(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(state_->mutex);
  state_->routes[{method, path}] = std::move(handler);
}

void ManagementServer::on(const std::string& method, const std::string& path, Reply reply) {
  on(method, path, [reply](const RecordedRequest&) { return reply; });
}

// A given id that is already in use replaces that task, its position and its stored answers.
// Without an id the names run "task-1", "task-2" and so on.
std::string ManagementServer::addTask(std::vector<TaskStep> steps, std::optional<std::string> id) {
  if (steps.empty()) throw std::invalid_argument("a task needs at least one step");
  std::lock_guard lock(state_->mutex);
  std::string name = id ? std::move(*id) : "task-" + std::to_string(++state_->taskCounter);
  state_->tasks[name] = State::Task{std::move(steps), 0};
  return name;
}

std::string ManagementServer::onTask(const std::string& method, const std::string& path,
                                     std::vector<TaskStep> steps) {
  std::string id = addTask(std::move(steps));
  // Weak, because the handler is stored in the state's own routes and a strong pointer would keep
  // the state alive for ever.
  std::weak_ptr<State> weak = state_;
  on(method, path, [weak, id](const RecordedRequest&) {
    // Every start replays the task from its first step.
    if (auto state = weak.lock()) {
      std::lock_guard lock(state->mutex);
      state->tasks[id].next = 0;
      state->tasks[id].startedAt = std::chrono::system_clock::now();
    }
    return Reply::json({{"taskId", id}});
  });
  return id;
}

std::vector<RecordedRequest> ManagementServer::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

std::vector<RecordedRequest> ManagementServer::requestsTo(const std::string& path) const {
  std::vector<RecordedRequest> matching;
  // Iterates over a copy made under the lock, so moving elements out leaves the record intact.
  for (RecordedRequest& request : requests()) {
    if (request.path == path) matching.push_back(std::move(request));
  }
  return matching;
}

void ManagementServer::clearRequests() {
  std::lock_guard lock(state_->mutex);
  state_->requests.clear();
}

}  // namespace kovane::testing
