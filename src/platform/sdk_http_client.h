#pragma once
// The facade's HTTP requests, on a component of their own scene object that is
// made on first use and kept across scene loads. Answers arrive on the main
// thread between frames; those for a client that is gone find nobody.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/net/http_client.h"
#include "engine/scene/component.h"

namespace tempolane {

struct HttpGetSuccessResult {
    std::string Data;
    std::map<std::string, std::string> Header;
    int64_t StatusCode = 0;
};

struct HttpPostSuccessResult {
    std::string Data;
    std::map<std::string, std::string> Header;
    int64_t StateCode = 0;
};

using HttpFail = std::function<void(const std::string& error)>;

class SdkHttpClient : public engine::ComponentOf<SdkHttpClient> {
  public:
    static constexpr const char* kObjectName = "SdkHttpClient";
    // The largest body taken; a longer one fails the request.
    static constexpr size_t kMaxBodyBytes = size_t{8} << 20;

    // The client of the current game context, made on first use.
    static SdkHttpClient& Instance();

    // A time-out of 0 or below means the engine's longest limit, never an unbounded wait.
    static float TimeLimit(float timeOut);

    void Get(const std::string& url, const engine::HttpHeaders& header, float timeOut,
             std::function<void(const HttpGetSuccessResult&)> success, HttpFail fail);
    void Post(const std::string& url, const std::string& data, const engine::HttpHeaders& header,
              float timeOut, std::function<void(const HttpPostSuccessResult&)> success,
              HttpFail fail);

  private:
    void Send(engine::HttpRequest request,
              std::function<void(const engine::HttpResponse&)> answered);
};

}  // namespace tempolane
