#pragma once
// What every HTTP transport shares: the checks a request passes before it is
// sent, and the small text helpers of headers. Each transport gives CheckHttpUrl.

#include <optional>
#include <string>
#include <string_view>

#include "engine/net/http_client.h"

namespace engine {

bool EqualNoCase(std::string_view a, std::string_view b);
std::string_view Trim(std::string_view text);

// Why the address cannot be sent, or nothing when it is an http(s) URL.
std::optional<std::string> CheckHttpUrl(const std::string& url);
// Why the request cannot be sent (method, URL, headers), or nothing.
std::optional<std::string> CheckRequest(const HttpRequest& request);
// The request's time limit in milliseconds, kept within the bounds of HttpRequest.
long TimeoutMilliseconds(const HttpRequest& request);

}  // namespace engine
