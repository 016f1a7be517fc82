/*
 * Checks HTTP requests and passes them on to the transport. Head, Get and Post only build a
 * request and hand it to Send, which runs CheckRequest and then calls either Start or Refuse. A
 * refused request is still answered, with an error response posted to the queue, so `done` is not
 * called from inside Send on that path. The header and time limit helpers stand apart from this
 * flow.
 */
#include "engine/net/http_client.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/log/log.h"
#include "engine/net/http_checks.h"

namespace engine {
namespace {

constexpr float kDefaultTimeout = 10.0f;

bool IsToken(std::string_view text) {
    // The characters HTTP allows in a method or a header name.
    constexpr std::string_view kExtra = "!#$%&'*+-.^_`|~";
    // The empty test is needed because all_of is true for an empty range. The cast keeps bytes
    // above 127 from reaching isalnum as negative values, which is undefined.
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || kExtra.find(c) != kExtra.npos;
    });
}

HttpRequest MakeRequest(std::string method, std::string url, HttpHeaders headers, std::string body,
                        float timeoutSeconds) {
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.body = std::move(body);
    request.timeoutSeconds = timeoutSeconds;
    return request;
}

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
    // Given both ends, std::equal also compares the lengths, so "Host" and "Host2" differ and
    // neither view is read past its end.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The result is a view into `text` and must not outlive those characters.
std::string_view Trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

// The first problem found is the one reported: method, then URL, then the headers in their order.
std::optional<std::string> CheckRequest(const HttpRequest& request) {
    if (!IsToken(request.method)) return "the method '" + request.method + "' is not a token";
    if (request.url.find('\0') != std::string::npos) return "the URL holds a NUL byte";
    if (auto problem = CheckHttpUrl(request.url)) return problem;
    for (const auto& [name, value] : request.headers) {
        if (!IsToken(name)) return "the header name '" + name + "' is not a token";
        // The length 3 is given because the literal holds a NUL, at which a view built from the
        // bare literal would end. A line break let through could end the header early and start
        // another one.
        if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            return "the value of header '" + name + "' holds a line break or a NUL byte";
        }
    }
    return std::nullopt;
}

long TimeoutMilliseconds(const HttpRequest& request) {
    float timeout = request.timeoutSeconds;
    // NaN needs its own test because every ordered comparison with it is false, so it would get
    // past both `<= 0` and the clamp. Positive infinity goes on and is clamped to the maximum.
    if (std::isnan(timeout) || timeout <= 0.0f) {
        Log::Warning("HTTP: time limit " + std::to_string(timeout) + " s for " + request.url +
                     " is not a positive number; using " + std::to_string(kDefaultTimeout) + " s");
        timeout = kDefaultTimeout;
    }
    float bounded =
        std::clamp(timeout, HttpRequest::kMinTimeoutSeconds, HttpRequest::kMaxTimeoutSeconds);
    if (bounded != timeout) {
        Log::Warning("HTTP: time limit " + std::to_string(timeout) + " s for " + request.url +
                     " is out of range; using " + std::to_string(bounded) + " s");
    }
    // Rounding matters because 2.3f is slightly below 2.3: cutting off the fraction would give
    // 2299 ms instead of 2300.
    return std::lround(static_cast<double>(bounded) * 1000.0);
}

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
    // When a name occurs more than once, the first match in `headers` wins. A header with an empty
    // value gives an empty string, not nothing.
    for (const auto& [key, value] : headers) {
        if (EqualNoCase(key, name)) return value;
    }
    return std::nullopt;
}

void HttpClient::Send(HttpRequest request, Done done) {
    if (auto problem = CheckRequest(request)) {
        Refuse(request, *problem, std::move(done));
        return;
    }
    Start(std::move(request), std::move(done));
}

void HttpClient::Head(std::string url, float timeoutSeconds, Done done) {
    Send(MakeRequest("HEAD", std::move(url), {}, {}, timeoutSeconds), std::move(done));
}

void HttpClient::Get(std::string url, HttpHeaders headers, float timeoutSeconds, Done done) {
    Send(MakeRequest("GET", std::move(url), std::move(headers), {}, timeoutSeconds),
         std::move(done));
}

void HttpClient::Post(std::string url, HttpHeaders headers, std::string body, float timeoutSeconds,
                      Done done) {
    Send(MakeRequest("POST", std::move(url), std::move(headers), std::move(body), timeoutSeconds),
         std::move(done));
}

void HttpClient::Refuse(const HttpRequest& request, std::string reason, Done done) {
    // Logged before `reason` is moved into the response below.
    Log::Warning("HTTP: refused " + request.method + " " + request.url + ": " + reason);
    HttpResponse response;
    response.outcome = HttpOutcome::ConnectionError;
    response.error = std::move(reason);
    // Answered through the queue like any other request, so callers see one order of events.
    queue_.Post([alive = Ref<Lifetime>(&lifetime_), done = std::move(done),
                 response = std::move(response)]() mutable {
        if (alive && done) done(std::move(response));
    });
}

}  // namespace engine
