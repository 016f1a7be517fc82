#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/log/log.h"
#include "engine/net/http_checks.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kAllowedProtocols = "http,https";
constexpr auto kProgressInterval = std::chrono::milliseconds(250);
constexpr long kMaxRedirects = 5;
// Upper bound of one wait of the worker; a wake-up call or a curl timer ends it sooner.
constexpr int kPollMilliseconds = 1000;

// libcurl's global state is set up by the first client and torn down by the last.
std::mutex g_curlMutex;
int g_curlUsers = 0;

void AcquireCurl() {
    std::lock_guard lock(g_curlMutex);
    if (g_curlUsers++ == 0) curl_global_init(CURL_GLOBAL_DEFAULT);
}

void ReleaseCurl() {
    std::lock_guard lock(g_curlMutex);
    if (--g_curlUsers == 0) curl_global_cleanup();
}

}  // namespace

std::optional<std::string> CheckHttpUrl(const std::string& url) {
    CURLU* parsed = curl_url();
    if (!parsed) return "out of memory";
    std::optional<std::string> problem;
    char* scheme = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        problem = "not a valid URL";
    } else if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
               !(EqualNoCase(scheme, "http") || EqualNoCase(scheme, "https"))) {
        problem = "only http and https addresses are allowed";
    }
    curl_free(scheme);
    curl_url_cleanup(parsed);
    return problem;
}

// One request from set-up to answer; owned by the client until it is posted.
struct HttpClient::Transfer {
    HttpRequest request;
    Done done;
    HttpResponse response;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    Clock::time_point lastProgress{};
    // Why a callback stopped the transfer; reported in place of curl's own error.
    enum class Stop { No, BodyTooLarge, CannotKeep } stoppedBy = Stop::No;
    std::shared_ptr<const std::function<void(float)>> progress;
    HttpClient::Worker* worker = nullptr;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
    }

    // Sets the libcurl options; false when one of them was refused.
    bool Configure(std::string& error);
    void Finish(CURLcode code);
    std::string StopReason() const;

    // Nothing may be thrown through libcurl's C frames: a callback step that
    // fails stops its transfer instead, and the reason becomes the answer's error.
    template <class Step>
    size_t Guarded(size_t bytes, Step step) {
        try {
            if (step()) return bytes;
        } catch (...) {
            stoppedBy = Stop::CannotKeep;
        }
        return 0;  // anything but `bytes` makes libcurl stop with a write error
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static int OnProgress(void* self, curl_off_t downTotal, curl_off_t downNow, curl_off_t,
                          curl_off_t);
};

// The worker thread and the curl multi handle that drives every transfer at once.
struct HttpClient::Worker {
    MainThreadQueue& queue;
    Ref<Lifetime> alive;
    CURLM* multi = nullptr;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::vector<std::unique_ptr<Transfer>> incoming;              // guarded by mutex
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;  // worker thread only
    std::thread thread;

    Worker(MainThreadQueue& q, Ref<Lifetime> a) : queue(q), alive(a), multi(curl_multi_init()) {
        thread = std::thread([this] { Run(); });
    }
    ~Worker() {
        stopping = true;
        curl_multi_wakeup(multi);
        thread.join();
        // Unfinished transfers are dropped here, on the owner's thread, with their callbacks.
        for (auto& [easy, transfer] : active) curl_multi_remove_handle(multi, easy);
        active.clear();
        incoming.clear();
        curl_multi_cleanup(multi);
    }

    void Submit(std::unique_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(transfer));
        }
        curl_multi_wakeup(multi);
    }

    void Run() {
        while (multi && !stopping) {
            AddIncoming();
            int running = 0;
            curl_multi_perform(multi, &running);
            // Transfers aborted by a stop are dropped by the destructor, not reported.
            if (stopping) break;
            CollectFinished();
            curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
        }
    }

    void AddIncoming() {
        std::vector<std::unique_ptr<Transfer>> batch;
        {
            std::lock_guard lock(mutex);
            batch.swap(incoming);
        }
        for (auto& transfer : batch) {
            CURLMcode code = curl_multi_add_handle(multi, transfer->easy);
            if (code != CURLM_OK) {
                std::snprintf(transfer->errorText, sizeof transfer->errorText, "%s",
                              curl_multi_strerror(code));
                transfer->Finish(CURLE_FAILED_INIT);
                Deliver(std::move(transfer));
                continue;
            }
            CURL* easy = transfer->easy;
            active.emplace(easy, std::move(transfer));
        }
    }

    void CollectFinished() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            CURLcode code = message->data.result;  // read before the handle is removed
            curl_multi_remove_handle(multi, easy);
            auto node = active.extract(easy);
            if (node.empty()) continue;
            node.mapped()->Finish(code);
            Deliver(std::move(node.mapped()));
        }
    }

    void Deliver(std::unique_ptr<Transfer> transfer) {
        bool complete = transfer->response.outcome != HttpOutcome::ConnectionError;
        queue.Post([alive = alive, done = std::move(transfer->done),
                    progress = complete ? transfer->progress : nullptr,
                    response = std::move(transfer->response)]() mutable {
            if (!alive) return;
            if (progress) (*progress)(1.0f);
            if (done) done(std::move(response));
        });
        // The easy handle is cleaned up here, on the worker, which last used it.
    }

    void PostProgress(const std::shared_ptr<const std::function<void(float)>>& progress,
                      float fraction) {
        queue.Post([alive = alive, progress, fraction] {
            if (alive) (*progress)(fraction);
        });
    }
};

bool HttpClient::Transfer::Configure(std::string& error) {
    easy = curl_easy_init();
    if (!easy) {
        error = "libcurl could not start a transfer";
        return false;
    }
    long timeoutMs = TimeoutMilliseconds(request);

    bool hasExpect = false;
    for (const auto& [name, value] : request.headers) {
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        headerList = curl_slist_append(headerList, line.c_str());
        hasExpect = hasExpect || EqualNoCase(name, "Expect");
    }
    // Without this, curl holds back large bodies waiting for a 100 Continue that some servers never
    // send.
    if (!hasExpect) headerList = curl_slist_append(headerList, "Expect:");

    CURLcode code = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK) code = curl_easy_setopt(easy, option, value);
    };
    set(CURLOPT_URL, request.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    set(CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_TIMEOUT_MS, timeoutMs);
    set(CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    set(CURLOPT_ACCEPT_ENCODING, "");
    set(CURLOPT_ERRORBUFFER, errorText);
    set(CURLOPT_HTTPHEADER, headerList);
    set(CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(this));
    set(CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(this));
    set(CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(this));
    set(CURLOPT_NOPROGRESS, 0L);

    const std::string& method = request.method;
    if (method == "HEAD") {
        set(CURLOPT_NOBODY, 1L);
    } else if (method == "GET") {
        set(CURLOPT_HTTPGET, 1L);
    } else {
        if (method != "POST") set(CURLOPT_CUSTOMREQUEST, method.c_str());
        if (method == "POST" || !request.body.empty()) {
            // The body lives in this transfer, which outlives the transfer in curl.
            set(CURLOPT_POSTFIELDS, request.body.data());
            set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        }
    }
    if (code != CURLE_OK) {
        error = std::string("libcurl refused an option: ") + curl_easy_strerror(code);
        return false;
    }
    return true;
}

void HttpClient::Transfer::Finish(CURLcode code) {
    if (easy) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    if (code != CURLE_OK) {
        response.outcome = HttpOutcome::ConnectionError;
        response.error = StopReason();
        if (response.error.empty())
            response.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
        Log::Warning("HTTP: " + request.method + " " + request.url + " failed: " + response.error);
    } else if (response.status >= 400) {
        response.outcome = HttpOutcome::ProtocolError;
        response.error = "the server answered with status " + std::to_string(response.status);
    } else {
        response.outcome = HttpOutcome::Success;
    }
}

std::string HttpClient::Transfer::StopReason() const {
    switch (stoppedBy) {
        case Stop::BodyTooLarge:
            return "the body is larger than " + std::to_string(request.maxBodyBytes) + " bytes";
        case Stop::CannotKeep:
            return "the answer could not be kept in memory";
        case Stop::No:
            break;
    }
    return {};
}

size_t HttpClient::Transfer::OnBody(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    const size_t bytes = size * count;
    return transfer->Guarded(bytes, [&] {
        std::string& body = transfer->response.body;
        if (bytes > transfer->request.maxBodyBytes - body.size()) {
            transfer->stoppedBy = Stop::BodyTooLarge;
            std::string().swap(body);
            return false;
        }
        body.append(data, bytes);
        return true;
    });
}

size_t HttpClient::Transfer::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    const size_t bytes = size * count;
    return transfer->Guarded(bytes, [&] {
        std::string_view line(data, bytes);
        if (line.starts_with("HTTP/")) {
            // A new status line: a redirect or an interim answer came before; keep only the last.
            transfer->response.headers.clear();
        } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
            transfer->response.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                                    std::string(Trim(line.substr(colon + 1))));
        }
        return true;
    });
}

int HttpClient::Transfer::OnProgress(void* self, curl_off_t downTotal, curl_off_t downNow,
                                     curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(self);
    if (transfer->worker->stopping) return 1;  // aborts the transfer
    if (!transfer->progress || downTotal <= 0) return 0;
    auto now = Clock::now();
    if (now - transfer->lastProgress < kProgressInterval) return 0;
    transfer->lastProgress = now;
    float fraction =
        std::clamp(static_cast<float>(downNow) / static_cast<float>(downTotal), 0.0f, 1.0f);
    // A progress report that cannot be queued is skipped; the transfer goes on.
    try {
        transfer->worker->PostProgress(transfer->progress, fraction);
    } catch (...) {
    }
    return 0;
}

// libcurl and its TLS libraries start with the first request: a run that
// never goes online pays neither their memory nor the worker thread.
HttpClient::HttpClient(MainThreadQueue& queue) : queue_(queue) {}

HttpClient::~HttpClient() {
    if (!worker_) return;
    worker_.reset();
    ReleaseCurl();
}

void HttpClient::Start(HttpRequest request, Done done) {
    if (!worker_) {
        AcquireCurl();
        worker_ = std::make_unique<Worker>(queue_, Ref<Lifetime>(&lifetime_));
    }
    if (!worker_->multi) {
        Refuse(request, "libcurl could not start", std::move(done));
        return;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->done = std::move(done);
    transfer->worker = worker_.get();
    if (transfer->request.progress) {
        transfer->progress = std::make_shared<const std::function<void(float)>>(
            std::move(transfer->request.progress));
    }
    std::string error;
    if (!transfer->Configure(error)) {
        Refuse(transfer->request, error, std::move(transfer->done));
        return;
    }
    worker_->Submit(std::move(transfer));
}

}  // namespace engine
