// The browser build's HTTP transport: emscripten's fetch (the browser's own
// XMLHttpRequest), with the limits and answers of the libcurl transport. The
// browser calls back on the main thread between frames; answers still go
// through the main-thread queue, so callers see the same order of events.

#include <emscripten/fetch.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/log/log.h"
#include "engine/net/http_checks.h"
#include "engine/net/http_client.h"

namespace engine {
namespace {

// The least time between two progress reports of one transfer.
constexpr double kProgressIntervalMs = 250.0;

}  // namespace

// Returns the reason an address is refused, or nothing when it is acceptable. This checks the form
// alone: an http or https scheme in any case, then a rest that starts with something other than a
// slash and holds no blank or line break.
std::optional<std::string> CheckHttpUrl(const std::string& url) {
    const size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0) return "not a valid URL";
    const std::string_view scheme(url.data(), colon);
    if (!EqualNoCase(scheme, "http") && !EqualNoCase(scheme, "https"))
        return "only http and https addresses are allowed";
    const std::string_view rest = std::string_view(url).substr(colon + 3);
    if (rest.empty() || rest.front() == '/' || rest.find_first_of(" \t\r\n") != rest.npos)
        return "not a valid URL";
    return std::nullopt;
}

// Holds what one fetch needs until its answer. The method, headers and body are handed over from
// this object, which stays at one heap address while its unique_ptr moves, so pointers into it
// hold.
struct HttpClient::Transfer {
    HttpRequest request;
    Done done;
    // Shared, so that a report waiting in the queue can still call it after the transfer is gone.
    std::shared_ptr<const std::function<void(float)>> progress;
    std::vector<std::string> headerText;  // name, value, name, value...
    std::vector<const char*> headerList;  // the same, null-terminated, for fetch
    HttpClient::Worker* worker = nullptr;
    bool tooLarge = false;
    bool closedByProgress = false;  // that close frees the fetch, not the answer's
    // One interval in the past, so the first report is not held back even if the clock reads 0.
    double lastProgress = -kProgressIntervalMs;
};

// Every fetch in flight, by its handle; the browser holds them, the client owns them.
struct HttpClient::Worker {
    MainThreadQueue& queue;
    // Queued callbacks carry a copy and test it before calling out, so answers still waiting when
    // the client ends are dropped.
    Ref<Lifetime> alive;
    std::unordered_map<emscripten_fetch_t*, std::unique_ptr<Transfer>> active;
    bool closing = false;

    Worker(MainThreadQueue& q, Ref<Lifetime> a) : queue(q), alive(a) {}
    ~Worker() {
        // Closing a fetch in flight calls its error handler, which drops it unanswered.
        closing = true;
        std::vector<emscripten_fetch_t*> open;
        for (auto& [fetch, transfer] : active) open.push_back(fetch);
        for (emscripten_fetch_t* fetch : open) emscripten_fetch_close(fetch);
    }

    // Moves the transfer out of the map. A second call for the same handle gets null, which is how
    // OnDone answers a fetch at most once.
    static std::unique_ptr<Transfer> Take(emscripten_fetch_t* fetch) {
        auto* worker = static_cast<Worker*>(fetch->userData);
        auto node = worker->active.extract(fetch);
        return node.empty() ? nullptr : std::move(node.mapped());
    }

    static HttpHeaders Headers(emscripten_fetch_t* fetch) {
        HttpHeaders headers;
        const size_t length = emscripten_fetch_get_response_headers_length(fetch);
        if (length == 0) return headers;
        // The extra byte is for the terminating null. The view below is made from c_str(), so it
        // ends at that null and not at the end of the buffer.
        std::string text(length + 1, '\0');
        emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
        std::string_view rest(text.c_str());
        while (!rest.empty()) {
            const size_t end = rest.find('\n');
            const std::string_view line = rest.substr(0, end);
            rest = end == rest.npos ? std::string_view() : rest.substr(end + 1);
            // The first colon splits the line, so "Time: 10:30" keeps "10:30" as its value. Lines
            // without a colon are skipped.
            if (size_t colon = line.find(':'); colon != line.npos)
                headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                     std::string(Trim(line.substr(colon + 1))));
        }
        return headers;
    }

    // Serves as both the success and the error handler, and sorts the outcome by the flags and the
    // status. It copies what the caller needs out of the fetch, closes it, and then queues the
    // answer.
    static void OnDone(emscripten_fetch_t* fetch) {
        auto* worker = static_cast<Worker*>(fetch->userData);
        // A fetch closed by the client's end is freed by that close.
        if (worker->closing) return;
        std::unique_ptr<Transfer> transfer = Take(fetch);
        if (!transfer) return;
        HttpResponse response;
        const HttpRequest& request = transfer->request;
        // The browser reports no answer as status 0 (refused, a DNS failure, the time limit).
        response.status = fetch->status;
        // Tested before the status, because a transfer stopped by OnProgress also arrives with a
        // status that looks like a lost connection. The byte count catches a body that passed the
        // limit without a progress event.
        if (transfer->tooLarge || fetch->numBytes > request.maxBodyBytes) {
            response.outcome = HttpOutcome::ConnectionError;
            response.status = 0;
            response.error =
                "the body is larger than " + std::to_string(request.maxBodyBytes) + " bytes";
        } else if (fetch->status == 0 || fetch->status == static_cast<unsigned short>(-1)) {
            // Neither status is an HTTP answer: 0 means none came, and -1 is what emscripten sets
            // on a fetch closed before it finished. Callers see 0 for both.
            response.outcome = HttpOutcome::ConnectionError;
            response.status = 0;
            response.error = fetch->statusText[0] ? fetch->statusText : "no answer";
        } else {
            response.headers = Headers(fetch);
            if (fetch->data && request.method != "HEAD")
                response.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
            // An error status still carries its headers and body, so the caller can read what the
            // server said.
            if (fetch->status >= 400) {
                response.outcome = HttpOutcome::ProtocolError;
                response.error = "the server answered with status " + std::to_string(fetch->status);
            } else {
                response.outcome = HttpOutcome::Success;
            }
        }
        if (response.outcome == HttpOutcome::ConnectionError)
            Log::Warning("HTTP: " + request.method + " " + request.url +
                         " failed: " + response.error);
        // The close frees the fetch and its data, so it comes after all the copying. It is skipped
        // inside OnProgress's own close, which would otherwise free the fetch twice.
        if (!transfer->closedByProgress) emscripten_fetch_close(fetch);
        worker->Deliver(std::move(transfer), std::move(response));
    }

    static void OnProgress(emscripten_fetch_t* fetch) {
        auto* worker = static_cast<Worker*>(fetch->userData);
        auto found = worker->active.find(fetch);
        if (found == worker->active.end()) return;
        Transfer& transfer = *found->second;
        // The bytes before this chunk plus those in it give the total received so far.
        const uint64_t loaded = fetch->dataOffset + fetch->numBytes;
        if (loaded > transfer.request.maxBodyBytes) {
            // Stopped here: the close answers through OnDone and frees the fetch.
            transfer.tooLarge = true;
            transfer.closedByProgress = true;
            // OnDone runs inside this call and takes the transfer away, so both flags must be set
            // before it and `transfer` must not be touched after it.
            emscripten_fetch_close(fetch);
            return;
        }
        // A total of 0 means the length is unknown, and no fraction can be formed.
        if (!transfer.progress || fetch->totalBytes == 0) return;
        const double now = emscripten_get_now();
        if (now - transfer.lastProgress < kProgressIntervalMs) return;
        transfer.lastProgress = now;
        const float fraction = std::clamp(
            static_cast<float>(loaded) / static_cast<float>(fetch->totalBytes), 0.0f, 1.0f);
        // Captures copies rather than the transfer, which may have been answered and freed before
        // the queue runs.
        worker->queue.Post([alive = worker->alive, progress = transfer.progress, fraction] {
            if (alive) (*progress)(fraction);
        });
    }

    // Queues the final answer. Any real HTTP answer, an error status included, first reports
    // progress 1, since the interval may have swallowed the last step; a connection failure
    // reports none.
    void Deliver(std::unique_ptr<Transfer> transfer, HttpResponse response) {
        const bool complete = response.outcome != HttpOutcome::ConnectionError;
        queue.Post([alive = alive, done = std::move(transfer->done),
                    progress = complete ? transfer->progress : nullptr,
                    response = std::move(response)]() mutable {
            if (!alive) return;
            if (progress) (*progress)(1.0f);
            if (done) done(std::move(response));
        });
    }
};

HttpClient::HttpClient(MainThreadQueue& queue) : queue_(queue) {
    worker_ = std::make_unique<Worker>(queue_, Ref<Lifetime>(&lifetime_));
}

HttpClient::~HttpClient() {
    // Reset by hand so that the closes run while the client's other members still exist, whatever
    // order they are declared in.
    worker_.reset();
}

void HttpClient::Start(HttpRequest request, Done done) {
    // The method is copied into a fixed array below with strcpy, which checks no length. Refusing
    // an equal size as well leaves room for the terminating null.
    if (request.method.size() >= sizeof(emscripten_fetch_attr_t{}.requestMethod)) {
        Refuse(request, "the method '" + request.method + "' is too long", std::move(done));
        return;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->done = std::move(done);
    transfer->worker = worker_.get();
    if (transfer->request.progress)
        transfer->progress = std::make_shared<const std::function<void(float)>>(
            std::move(transfer->request.progress));
    for (const auto& [name, value] : transfer->request.headers) {
        transfer->headerText.push_back(name);
        transfer->headerText.push_back(value);
    }
    // A separate loop, run once headerText is complete: adding strings can move the earlier ones
    // and leave their pointers dangling.
    for (const std::string& text : transfer->headerText)
        transfer->headerList.push_back(text.c_str());
    // Fetch finds the end of the header list by this null.
    transfer->headerList.push_back(nullptr);

    const HttpRequest& sent = transfer->request;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, sent.method.c_str());
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(TimeoutMilliseconds(sent));
    attr.requestHeaders = transfer->headerList.data();
    // A POST passes its body even when empty; other methods only when there is one.
    if (!sent.body.empty() || sent.method == "POST") {
        attr.requestData = sent.body.data();
        attr.requestDataSize = sent.body.size();
    }
    attr.userData = worker_.get();
    attr.onsuccess = &Worker::OnDone;
    attr.onerror = &Worker::OnDone;
    attr.onprogress = &Worker::OnProgress;
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, sent.url.c_str());
    if (!fetch) {
        Refuse(transfer->request, "the browser did not start the request", std::move(transfer->done));
        return;
    }
    // OnDone and OnProgress find the transfer through this entry and return without a word if it
    // is missing, so it must be in place before the browser calls back.
    worker_->active.emplace(fetch, std::move(transfer));
}

}  // namespace engine
