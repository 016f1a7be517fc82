/*
 * Runs HttpClient against a real HTTP server in the same process, on a loopback port picked by the
 * system. The client works in the background and posts progress and answers to a MainThreadQueue;
 * a callback runs only when a test drains that queue. Tests therefore send a request, drain until
 * the answer is in, then look at outcome, status, headers, body and logged warnings. Two gates
 * hold server handlers at a chosen point, which makes the tests of timeouts, progress and
 * destruction independent of lucky timing.
 */
#include "engine/net/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <lame/lame.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <thread>

#include "engine/log/log.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

// A short mono sine tone, encoded by LAME: real MP3 bytes, zero bytes included.
std::string EncodeMp3(double seconds) {
    constexpr int kRate = 44100;
    int samples = static_cast<int>(seconds * kRate);
    std::vector<short> pcm(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        pcm[static_cast<size_t>(i)] =
            static_cast<short>(8000 * std::sin(2 * M_PI * 440 * i / kRate));
    }
    lame_t lame = lame_init();
    lame_set_num_channels(lame, 1);
    lame_set_in_samplerate(lame, kRate);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 128);
    lame_init_params(lame);
    // Room for LAME's worst case of 1.25 bytes per sample plus 7200: two seconds are 88200
    // samples, so 117450 bytes.
    std::vector<unsigned char> out(static_cast<size_t>(samples) * 5 / 4 + 7200);
    int bytes = lame_encode_buffer(lame, pcm.data(), pcm.data(), samples, out.data(),
                                   static_cast<int>(out.size()));
    // The encoder holds back samples that do not fill a frame yet; flushing appends them after the
    // bytes already written.
    bytes += lame_encode_flush(lame, out.data() + bytes, static_cast<int>(out.size()) - bytes);
    lame_close(lame);
    return std::string(out.begin(), out.begin() + std::max(bytes, 0));
}

HttpRequest Request(std::string url, float timeoutSeconds = 5, std::string method = "GET",
                    HttpHeaders headers = {}) {
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.timeoutSeconds = timeoutSeconds;
    return request;
}

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
    // The address keeps port 0, so bind picks a free port and getsockname reads back which one.
    // Closing the socket without ever listening leaves connections to that port refused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port is stored in network byte order and has to be converted before it goes into a URL.
    return ntohs(address.sin_port);
}

// Lets a server handler wait until the test opens it (bounded, so a failing test cannot hang).
class Gate {
  public:
    void Open() {
        std::lock_guard lock(mutex_);
        // The gate stays open once opened, so a Wait that comes later returns at once.
        open_ = true;
        changed_.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        // The condition covers both spurious wakeups and an Open that came first. After 10 seconds
        // the handler simply carries on as if the gate were open.
        changed_.wait_for(lock, 10s, [this] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Gives each test its own server, queue and client. Server handlers run on other threads and reach
// into this object, so it must outlive them; the destructor sees to that by joining the server
// thread.
class HttpClientTest : public ::testing::Test {
  protected:
    HttpClientTest() : mp3_(EncodeMp3(2.0)) {
        Routes();
        // Binding is separate from listening so that the port is known before the thread starts
        // and Url can be used right away.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // Connections wait in the listen backlog until the loop below accepts them.
        serverThread_ = std::thread([this] { server_.listen_after_bind(); });
        client_ = std::make_unique<HttpClient>(queue_);
    }
    ~HttpClientTest() override {
        // The order matters. The client goes first, which drops its transfers; then the gates
        // open, so that handlers still waiting can return. Stopping and joining come last: with a
        // gate still closed, they could be held up until its 10 seconds ran out.
        client_.reset();
        slowGate_.Open();
        secondHalfGate_.Open();
        server_.stop();
        serverThread_.join();
    }

    void Routes() {
        server_.Get("/hello", [](const httplib::Request& request, httplib::Response& response) {
            response.set_header("X-Echo", request.get_header_value("X-Probe"));
            response.set_header("X-Server", "tempo");
            response.set_content("hello body", "text/plain");
        });
        server_.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_header("X-Got-Type", request.get_header_value("Content-Type"));
            response.set_content(request.body, "application/octet-stream");
        });
        // The number in the path becomes the status of the answer, so "/status/404" answers 404.
        server_.Get(R"(/status/(\d+))",
                    [](const httplib::Request& request, httplib::Response& response) {
                        response.status = std::stoi(request.matches[1]);
                        // 204 and 304 answers carry no body by definition.
                        if (response.status != 204 && response.status != 304) {
                            response.set_content("status body", "text/plain");
                        }
                    });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            // Set before and after the wait, the two flags let a test see whether the handler was
            // reached and whether it is still held.
            slowEntered_ = true;
            slowGate_.Wait();
            slowLeft_ = true;
            response.set_content("late", "text/plain");
        });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("file:///etc/hostname");
        });
        server_.Get("/delayed", [](const httplib::Request&, httplib::Response& response) {
            // Long enough that a time limit which had shrunk to almost nothing would expire before
            // the answer.
            std::this_thread::sleep_for(100ms);
            response.set_content("in time", "text/plain");
        });
        // Text, so the server compresses it: a few kilobytes on the wire.
        server_.Get("/big-text", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(size_t{16} << 20, 'a'), "text/plain");
        });
        server_.Get("/endless", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider(
                "application/octet-stream", [](size_t, httplib::DataSink& sink) {
                    // The provider is called again and again and does not signal an end, so the
                    // transfer lasts until the receiving side breaks it off. The block is static
                    // because it is reused for each call.
                    static const std::string block(64 * 1024, 'x');
                    return sink.write(block.data(), block.size());
                });
        });
        // Half the song, then the rest once the test has seen progress.
        server_.Get("/song.mp3", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                mp3_.size(), "audio/mpeg", [this](size_t offset, size_t, httplib::DataSink& sink) {
                    size_t half = mp3_.size() / 2;
                    // The first call, at offset 0, writes half the file at once. The next call
                    // starts at that offset and waits for the gate before sending the remainder.
                    if (offset < half) return sink.write(mp3_.data(), half);
                    secondHalfGate_.Wait();
                    return sink.write(mp3_.data() + offset, mp3_.size() - offset);
                });
        });
    }

    std::string Url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }

    // Drains the queue on this thread until `done` holds; false after a generous bound.
    bool DrainUntil(const std::function<bool()>& done) {
        // The 15 seconds exceed the 10 of a Gate, so a handler that gives up waiting can still
        // answer within this bound.
        auto deadline = std::chrono::steady_clock::now() + 15s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Callbacks run here, on the test's own thread, so they can write to its local
            // variables without a lock.
            queue_.Drain();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Waits like DrainUntil but leaves the queue alone, so a test can catch an answer that is
    // posted and not yet run.
    bool WaitWithoutDraining(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + 15s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Turns the asynchronous Send into a plain call. If no answer comes, the failure is recorded
    // and a default response returned, so the caller's checks still run.
    HttpResponse Fetch(HttpRequest request) {
        std::optional<HttpResponse> answer;
        client_->Send(std::move(request),
                      [&](HttpResponse response) { answer = std::move(response); });
        EXPECT_TRUE(DrainUntil([&] { return answer.has_value(); })) << "no answer";
        return answer.value_or(HttpResponse{});
    }

    // Filled before the server starts and const from then on, so handler threads and the test can
    // read it without a lock.
    const std::string mp3_;
    httplib::Server server_;
    int port_ = 0;
    std::thread serverThread_;
    Gate slowGate_;
    Gate secondHalfGate_;
    // Written by server threads and polled by the test thread, hence atomic.
    std::atomic<bool> slowEntered_{false};
    std::atomic<bool> slowLeft_{false};
    // Declared before client_, which is built on it: members are destroyed in reverse order, so
    // the queue outlives the client.
    MainThreadQueue queue_;
    std::unique_ptr<HttpClient> client_;
};

}  // namespace

TEST_F(HttpClientTest, HeadAnswers200WithHeadersAndNoBody) {
    std::optional<HttpResponse> answer;
    // Only a GET route exists for this path; httplib answers HEAD through it and leaves out the
    // body.
    client_->Head(Url("/hello"), 5, [&](HttpResponse response) { answer = std::move(response); });
    ASSERT_TRUE(DrainUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->outcome, HttpOutcome::Success);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->Header("x-server"), "tempo");
    EXPECT_EQ(answer->body, "");
}

TEST_F(HttpClientTest, GetSendsRequestHeadersAndReceivesHeadersAndBody) {
    std::optional<HttpResponse> answer;
    client_->Get(Url("/hello"), {{"X-Probe", "lane 42"}}, 5,
                 [&](HttpResponse response) { answer = std::move(response); });
    ASSERT_TRUE(DrainUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->outcome, HttpOutcome::Success);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "hello body");
    EXPECT_EQ(answer->Header("X-Echo"), "lane 42");
    EXPECT_EQ(answer->Header("content-type"), "text/plain") << "names compare without case";
    EXPECT_EQ(answer->Header("X-Missing"), std::nullopt);
    EXPECT_TRUE(answer->error.empty());
}

TEST_F(HttpClientTest, PostBodyArrivesByteForByte) {
    std::string body;
    // 7 and 256 share no factor, so the pattern 0, 7, 14 and so on runs through all 256 byte
    // values, zero included, before repeating.
    for (int i = 0; i < 300 * 1024; ++i) body.push_back(static_cast<char>(i * 7 % 256));
    std::optional<HttpResponse> answer;
    client_->Post(Url("/echo"), {{"Content-Type", "application/octet-stream"}}, body, 5,
                  [&](HttpResponse response) { answer = std::move(response); });
    ASSERT_TRUE(DrainUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->outcome, HttpOutcome::Success);
    EXPECT_EQ(answer->Header("X-Got-Type"), "application/octet-stream");
    EXPECT_EQ(answer->body.size(), body.size());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both bodies of 300 KB.
    EXPECT_TRUE(answer->body == body);
}

TEST_F(HttpClientTest, StatusesOf400AndAboveAreProtocolErrors) {
    // The line is drawn at 400, so a 304 still counts as Success although it carries no content.
    const std::vector<std::pair<long, HttpOutcome>> cases = {
        {200, HttpOutcome::Success},       {204, HttpOutcome::Success},
        {304, HttpOutcome::Success},       {400, HttpOutcome::ProtocolError},
        {404, HttpOutcome::ProtocolError}, {503, HttpOutcome::ProtocolError},
    };
    for (const auto& [status, outcome] : cases) {
        SCOPED_TRACE(status);
        HttpResponse response = Fetch(Request(Url("/status/" + std::to_string(status))));
        EXPECT_EQ(response.status, status);
        EXPECT_EQ(response.outcome, outcome);
        if (status >= 400) {
            EXPECT_EQ(response.body, "status body") << "the answer's body is still handed over";
            EXPECT_NE(response.error.find(std::to_string(status)), std::string::npos);
        }
    }
}

TEST_F(HttpClientTest, UnreachableOrSlowServersAreConnectionErrors) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"closed port", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/hello"},
        {"slow answer", Url("/slow")},
    };
    for (const auto& [name, url] : cases) {
        SCOPED_TRACE(name);
        // A new capture for each case, so a warning from the previous one cannot satisfy the
        // check.
        LogCapture log;
        HttpResponse response = Fetch(Request(url, 0.3f));
        EXPECT_EQ(response.outcome, HttpOutcome::ConnectionError);
        // No complete answer arrived, so there is no HTTP status to report and it stays 0.
        EXPECT_EQ(response.status, 0);
        EXPECT_FALSE(response.error.empty());
        EXPECT_TRUE(log.Contains(LogLevel::Warning, url));
    }
    // Without this, the second case would also pass if the connection had failed before reaching
    // the handler.
    EXPECT_TRUE(slowEntered_) << "the slow answer was reached and then given up on";
}

TEST_F(HttpClientTest, TimeLimitThatIsNotPositiveFallsBackToTheDefault) {
    // NaN needs its own case: every ordering comparison with it is false, so a test for "zero or
    // less" alone would let it through.
    for (float limit : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(limit);
        LogCapture log;
        HttpResponse response = Fetch(Request(Url("/hello"), limit));
        EXPECT_EQ(response.outcome, HttpOutcome::Success);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "not a positive number"));
    }
}

TEST_F(HttpClientTest, TimeLimitsAboveTheRangeAreClampedNotWrappedAround) {
    // Even 1e30 seconds, counted in milliseconds, is far beyond a 64-bit integer, so converting
    // without a clamp could give any limit at all.
    for (float limit :
         {1e30f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(limit);
        LogCapture log;
        HttpResponse response = Fetch(Request(Url("/delayed"), limit));
        EXPECT_EQ(response.outcome, HttpOutcome::Success) << response.error;
        EXPECT_EQ(response.body, "in time");
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "out of range"));
    }
}

// The cap counts the bytes after decompression, so a small compressed answer
// cannot grow into a huge body, and an endless one is cut off.
TEST_F(HttpClientTest, BodyOverTheCapStopsTheTransferWithAnError) {
    // 1 << 20 is 1048576, the number expected in the error text below.
    constexpr size_t kCap = size_t{1} << 20;
    for (const char* path : {"/big-text", "/endless"}) {
        SCOPED_TRACE(path);
        LogCapture log;
        HttpRequest request = Request(Url(path));
        request.maxBodyBytes = kCap;
        HttpResponse response = Fetch(std::move(request));
        EXPECT_EQ(response.outcome, HttpOutcome::ConnectionError);
        // What had arrived before the cap was reached is not handed over.
        EXPECT_TRUE(response.body.empty());
        EXPECT_NE(response.error.find("larger than 1048576 bytes"), std::string::npos)
            << response.error;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, path));
    }
    // The same path without the lowered cap delivers all 16 MiB, which shows that the failure
    // above came from the cap and not from the route.
    HttpResponse compressed = Fetch(Request(Url("/big-text")));
    EXPECT_EQ(compressed.outcome, HttpOutcome::Success) << "within the default cap";
    EXPECT_TRUE(compressed.Header("Content-Encoding").has_value()) << "sent compressed";
    EXPECT_EQ(compressed.body.size(), size_t{16} << 20);
}

TEST_F(HttpClientTest, RequestsOutsideHttpAreRefused) {
    // The reason is a piece of text that has to appear both in the response's error and in the
    // logged warning.
    struct Case {
        const char* name;
        std::string method;
        std::string url;
        HttpHeaders headers;
        const char* reason;
    };
    // Each row breaks one thing: the scheme, the URL's form, the method or a header. A space in
    // the method would split the request line, and a line break in a header value would start a
    // further header.
    const std::vector<Case> cases = {
        {"file", "GET", "file:///etc/hostname", {}, "only http and https"},
        {"ftp",
         "GET",
         "ftp://127.0.0.1:" + std::to_string(port_) + "/x",
         {},
         "only http and https"},
        {"no scheme", "GET", "127.0.0.1/hello", {}, "not a valid URL"},
        {"empty", "GET", "", {}, "not a valid URL"},
        {"bad method", "GE T", Url("/hello"), {}, "not a token"},
        {"header injection",
         "GET",
         Url("/hello"),
         {{"X-Probe", "a\r\nX-Injected: 1"}},
         "line break"},
        {"bad header name", "GET", Url("/hello"), {{"X Probe", "a"}}, "not a token"},
    };
    for (const auto& [name, method, url, headers, reason] : cases) {
        SCOPED_TRACE(name);
        LogCapture log;
        // Refused requests are answered through the queue like any other, so Fetch works for them
        // too.
        HttpResponse response = Fetch(Request(url, 5, method, headers));
        EXPECT_EQ(response.outcome, HttpOutcome::ConnectionError);
        EXPECT_NE(response.error.find(reason), std::string::npos) << response.error;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, reason));
    }

    LogCapture log;
    // The first URL is plain http and is accepted; the refusal can only come when the redirect to
    // a file URL is followed.
    HttpResponse redirected = Fetch(Request(Url("/to-file")));
    EXPECT_EQ(redirected.outcome, HttpOutcome::ConnectionError) << "a redirect may not leave http";
    EXPECT_EQ(redirected.body, "");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "/to-file"));
}

TEST_F(HttpClientTest, DownloadArrivesIntactWithProgressOnTheMainThread) {
    // A zero byte in the data would expose any step that treated the body as a C string and cut it
    // short.
    ASSERT_NE(mp3_.find('\0'), std::string::npos) << "the fixture must hold zero bytes";
    std::vector<float> progress;
    std::optional<HttpResponse> answer;
    bool progressAfterDone = false;
    HttpRequest request = Request(Url("/song.mp3"));
    request.progress = [&](float fraction) {
        progress.push_back(fraction);
        // Remembers whether any progress call ran after the answer; once true it stays true.
        progressAfterDone = progressAfterDone || answer.has_value();
    };
    client_->Send(std::move(request), [&](HttpResponse response) { answer = std::move(response); });

    // The server holds the second half back until the gate opens, so progress seen here has to lie
    // strictly between 0 and 1 and the answer cannot be in yet.
    ASSERT_TRUE(DrainUntil([&] { return !progress.empty() && progress.back() > 0.0f; }));
    EXPECT_FALSE(answer.has_value());
    EXPECT_LT(progress.back(), 1.0f) << "reported while half the song was in";
    secondHalfGate_.Open();
    ASSERT_TRUE(DrainUntil([&] { return answer.has_value(); }));

    EXPECT_EQ(answer->outcome, HttpOutcome::Success);
    EXPECT_EQ(answer->Header("Content-Type"), "audio/mpeg");
    EXPECT_EQ(answer->body.size(), mp3_.size());
    EXPECT_TRUE(answer->body == mp3_);
    // Repeated values are fine; only a step backwards fails.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_FALSE(progressAfterDone);
}

TEST_F(HttpClientTest, CallbackRunsOnlyWhenTheQueueIsDrainedOnTheDrainingThread) {
    std::optional<std::thread::id> ranOn;
    client_->Get(Url("/hello"), {}, 5, [&](HttpResponse) { ranOn = std::this_thread::get_id(); });
    // A pending entry means the transfer is over and its answer posted, so an empty ranOn shows
    // that posting alone does not run the callback.
    ASSERT_TRUE(WaitWithoutDraining([&] { return queue_.pending() > 0; }));
    EXPECT_FALSE(ranOn.has_value()) << "the answer waits in the queue";

    std::thread::id drainer;
    // Draining on a new thread tells the draining thread apart from the one that sent the request.
    // The join makes its writes to drainer and ranOn visible here.
    std::thread([&] {
        drainer = std::this_thread::get_id();
        queue_.Drain();
    }).join();
    ASSERT_TRUE(ranOn.has_value());
    EXPECT_EQ(*ranOn, drainer);
}

TEST_F(HttpClientTest, DestroyingTheClientDropsRequestsInFlightAndAnswersNotYetRun) {
    int calls = 0;
    // The 30 second limit is far longer than the test should take, so the transfer is still in
    // flight when the client is destroyed.
    client_->Get(Url("/slow"), {}, 30, [&](HttpResponse) { ++calls; });
    ASSERT_TRUE(WaitWithoutDraining([&] { return slowEntered_.load(); }));
    client_->Get(Url("/hello"), {}, 5, [&](HttpResponse) { ++calls; });
    // With "/slow" still held at its gate, the pending entry is the answer of "/hello": one
    // request is now in flight and one answered but not yet run.
    ASSERT_TRUE(WaitWithoutDraining([&] { return queue_.pending() > 0; }));

    client_.reset();
    // The handler is still waiting at the gate, so the reset above cannot have waited for its
    // answer.
    EXPECT_FALSE(slowLeft_) << "the destructor aborted the transfer instead of waiting for it";
    // The answer to "/hello" was queued before the client went away, so this drain is where its
    // callback would run if it had not been dropped.
    queue_.Drain();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(queue_.pending(), 0u) << "nothing posted after destruction";
}
