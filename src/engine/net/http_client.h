#pragma once
// HTTP HEAD, GET and POST with headers and time limits. Transfers run on a
// worker thread (libcurl), or in the browser's fetch in the web build; every
// answer is posted to the main-thread queue, so callbacks run on the main
// thread when the engine drains it.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/object.h"
#include "engine/time/main_thread_queue.h"

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

enum class HttpOutcome {
    Success,
    // No connection, a DNS failure, the time limit, a transfer error, a body
    // over the request's cap, or a refused request.
    ConnectionError,
    // The server answered with a status of 400 or more.
    ProtocolError,
};

struct HttpRequest {
    // The largest body taken, counted after decompression; a longer one is
    // stopped and answers ConnectionError.
    static constexpr size_t kDefaultMaxBodyBytes = size_t{64} << 20;
    // Time limits are kept within these bounds (seconds).
    static constexpr float kMinTimeoutSeconds = 0.001f;
    static constexpr float kMaxTimeoutSeconds = 600.0f;

    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::string body;
    // Not a positive number: the default of 10 s; otherwise clamped to the bounds above.
    float timeoutSeconds = 10;
    size_t maxBodyBytes = kDefaultMaxBodyBytes;
    // Optional: the downloaded fraction (0..1), posted a few times a second
    // when the server gives a length, and 1 once the body is complete.
    std::function<void(float)> progress;
};

struct HttpResponse {
    HttpOutcome outcome = HttpOutcome::ConnectionError;
    long status = 0;  // 0 when no answer came
    HttpHeaders headers;
    std::string body;  // raw bytes
    std::string error;

    // The first response header with this name, compared without case.
    std::optional<std::string> Header(std::string_view name) const;
};

class HttpClient {
  public:
    using Done = std::function<void(HttpResponse)>;

    explicit HttpClient(MainThreadQueue& queue);
    // Aborts transfers in flight; callbacks not yet run are dropped.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Only http and https addresses are sent; anything else answers ConnectionError.
    void Send(HttpRequest request, Done done);
    void Head(std::string url, float timeoutSeconds, Done done);
    void Get(std::string url, HttpHeaders headers, float timeoutSeconds, Done done);
    void Post(std::string url, HttpHeaders headers, std::string body, float timeoutSeconds,
              Done done);

  private:
    struct Transfer;
    struct Worker;

    // Hands a checked request to the transport (libcurl, or the browser's fetch).
    void Start(HttpRequest request, Done done);
    // Answers a request that was never sent.
    void Refuse(const HttpRequest& request, std::string reason, Done done);

    MainThreadQueue& queue_;
    // Carried by every posted callback, so those still queued when the client goes are dropped.
    Lifetime lifetime_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace engine
