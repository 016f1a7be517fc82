/*
 * Sends GET and POST requests through the scene's HTTP client and hands each answer to a success
 * or a failure callback. Get and Post build the request with MakeRequest and fold both callbacks
 * into one handler with Answer. Both then go through Send, which sets the body limit and drops
 * answers that arrive after the component is gone. Either callback may be empty.
 */
#include "platform/sdk_http_client.h"

#include "core/game_context.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace tempolane {
namespace {

// Flattens the header list into a map. emplace keeps the first value of a repeated name, so two
// Set-Cookie entries leave only the first.
std::map<std::string, std::string> HeaderMap(const engine::HttpHeaders& headers) {
    std::map<std::string, std::string> map;
    for (const auto& [name, value] : headers) map.emplace(name, value);
    return map;
}

}  // namespace

SdkHttpClient& SdkHttpClient::Instance() {
    auto& context = GameContext::Current();
    // An object is made only when the context has no client registered; without the Register call
    // below, each use would create another.
    if (auto* client = context.Registered<SdkHttpClient>()) return *client;
    engine::Scene& scene = context.scene();
    engine::GameObject* object = scene.CreateObject(kObjectName);
    scene.KeepAcrossLoads(object);
    auto* client = object->AddComponent<SdkHttpClient>();
    context.Register(client);
    return *client;
}

float SdkHttpClient::TimeLimit(float timeOut) {
    return timeOut > 0.0f ? timeOut : engine::HttpRequest::kMaxTimeoutSeconds;
}

namespace {

engine::HttpRequest MakeRequest(std::string method, const std::string& url,
                                const engine::HttpHeaders& header, float timeOut,
                                std::string body = {}) {
    engine::HttpRequest request;
    request.method = std::move(method);
    request.url = url;
    request.headers = header;
    request.body = std::move(body);
    request.timeoutSeconds = SdkHttpClient::TimeLimit(timeOut);
    return request;
}

// A network error or an error status goes to `fail` with the request's error text.
template <class Result>
std::function<void(const engine::HttpResponse&)> Answer(
    std::function<void(const Result&)> success, HttpFail fail) {
    return [success = std::move(success), fail = std::move(fail)](const engine::HttpResponse& r) {
        if (r.outcome != engine::HttpOutcome::Success) {
            if (fail) fail(r.error);
            return;
        }
        // Both result types take body, headers and status in this order, so one template fills
        // either; reordering their members would break it.
        if (success) success({r.body, HeaderMap(r.headers), r.status});
    };
}

}  // namespace

void SdkHttpClient::Get(const std::string& url, const engine::HttpHeaders& header, float timeOut,
                        std::function<void(const HttpGetSuccessResult&)> success, HttpFail fail) {
    Send(MakeRequest("GET", url, header, timeOut), Answer(std::move(success), std::move(fail)));
}

void SdkHttpClient::Post(const std::string& url, const std::string& data,
                         const engine::HttpHeaders& header, float timeOut,
                         std::function<void(const HttpPostSuccessResult&)> success,
                         HttpFail fail) {
    Send(MakeRequest("POST", url, header, timeOut, data),
         Answer(std::move(success), std::move(fail)));
}

void SdkHttpClient::Send(engine::HttpRequest request,
                         std::function<void(const engine::HttpResponse&)> answered) {
    auto* http = scene().Get<engine::HttpClient>();
    // Neither callback runs in this case, so the caller is not told; only the log shows it.
    if (!http) {
        engine::Log::Warning("SdkHttpClient: this scene has no HTTP client; " + request.url +
                             " is not sent");
        return;
    }
    request.maxBodyBytes = kMaxBodyBytes;
    // The answer comes later, when the component may be destroyed; the handle is checked then, so
    // no callback runs for a client that is gone.
    engine::Ref<SdkHttpClient> self(this);
    http->Send(std::move(request), [self, answered = std::move(answered)](engine::HttpResponse r) {
        if (self.get()) answered(r);
    });
}

}  // namespace tempolane
