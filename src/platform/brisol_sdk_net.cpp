// The facade's requests to the outside: HTTP, the configuration file, network
// time and the fixed lookups.
#include <algorithm>
#include <cctype>

#include "core/game_context.h"
#include "engine/log/log.h"
#include "engine/net/http_date.h"
#include "engine/scene/scene.h"
#include "engine/time/wall_clock.h"
#include "platform/brisol_sdk.h"

namespace tempolane {
namespace {

// Applies to each site separately, not to the whole query: with four sites that each run into the
// limit, the waits add up to 4 × 60 = 240 before `fail` is called.
constexpr float kTimeSourceTimeOut = 60.0f;

// Kept in the game context, so a list given to SetTimeSources lasts as long as that context and a
// new one starts from these defaults.
struct TimeSourceSettings {
    std::vector<std::string> sites = {"https://www.google.com", "https://www.microsoft.com",
                                      "https://www.apple.com", "https://www.cloudflare.com"};
};

// HTTP header names ignore case, so "date" matches "Date". The length test must come first,
// because std::equal is given no end for `name` and would read past a shorter one.
std::optional<std::string> FindHeader(const std::map<std::string, std::string>& headers,
                                      std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (key.size() != name.size()) continue;
        if (std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                // std::tolower is undefined for negative values, which a plain char may hold,
                // hence the casts.
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return value;
    }
    return std::nullopt;
}

}  // namespace

// The progress of one GetNTP call, shared by the callbacks of its requests. `next` is the index of
// the site to ask next; `lastError` stays empty until a site fails, so an empty list ends in
// `fail` with an empty text.
struct BrisolSdk::TimeQuery {
    std::vector<std::string> sites;
    size_t next = 0;
    std::string lastError;
    std::function<void(int64_t)> success;
    HttpFail fail;
};

// Affects only later GetNTP calls, as a running query works on its own copy of the list.
void BrisolSdk::SetTimeSources(std::vector<std::string> sources) {
    GameContext::Current().Get<TimeSourceSettings>().sites = std::move(sources);
}

std::vector<std::string> BrisolSdk::TimeSources() {
    return GameContext::Current().Get<TimeSourceSettings>().sites;
}

void BrisolSdk::HttpGet(const std::string& url,
                        std::function<void(const HttpGetSuccessResult&)> success, HttpFail fail,
                        const engine::HttpHeaders& header, float timeOut) {
    SdkHttpClient::Instance().Get(url, header, timeOut, std::move(success), std::move(fail));
}

void BrisolSdk::HttpPost(const std::string& url, const std::string& data,
                         std::function<void(const HttpPostSuccessResult&)> success, HttpFail fail,
                         const engine::HttpHeaders& header, float timeOut) {
    SdkHttpClient::Instance().Post(url, data, header, timeOut, std::move(success),
                                   std::move(fail));
}

void BrisolSdk::LoadCdnConfig(const std::string& url,
                              std::function<void(const SdkJsonObject&)> complete, float timeOut) {
    // Held through a shared pointer so that the success and failure callbacks use one and the same
    // function, whichever of them runs.
    auto done = std::make_shared<std::function<void(const SdkJsonObject&)>>(std::move(complete));
    auto finish = [done](const SdkJsonObject& config) {
        if (*done) (*done)(config);
    };
    // The callbacks capture no `this` and Log is static, so handling the answer does not depend on
    // this facade still existing.
    HttpGet(
        GetUrl(url),
        [finish, url](const HttpGetSuccessResult& result) {
            std::optional<SdkJsonObject> config = SdkJsonObject::FromJson(result.Data);
            if (!config) {
                Log("load config error: " + url + " is not a JSON object");
                finish({});
                return;
            }
            Log("load config done");
            finish(*config);
        },
        [finish](const std::string& error) {
            Log("load config error " + error);
            finish({});
        },
        {}, timeOut);
}

std::string BrisolSdk::GetUrl(const std::string& url) {
    return GetUrl(url, TimeStampNow());
}

std::string BrisolSdk::GetUrl(const std::string& url, int64_t timeStamp) {
    // With the time stamp 100, "a.json" becomes "a.json?=100" and "a.json?v=2" becomes
    // "a.json?v=2&=100".
    const char* joint = url.find('?') == std::string::npos ? "?=" : "&=";
    return url + joint + std::to_string(timeStamp);
}

int64_t BrisolSdk::TimeStampNow() {
    // A clock held by the scene takes precedence; a temporary one serves scenes without it.
    if (auto* clock = scene().Get<engine::WallClock>()) return clock->NowSeconds();
    return engine::WallClock().NowSeconds();
}

void BrisolSdk::GetNTP(std::function<void(int64_t)> success, HttpFail fail) {
    auto query = std::make_shared<TimeQuery>();
    query->sites = TimeSources();
    query->success = std::move(success);
    query->fail = std::move(fail);
    AskTimeSource(std::move(query));
}

// Asks one site per call and is called again from the failure path, so the requests run one after
// the other. If the first of two sites sends no date, `next` is already 1 and the second is asked;
// if that fails too, `next` is 2 and `fail` gets the second error.
void BrisolSdk::AskTimeSource(std::shared_ptr<TimeQuery> query) {
    if (query->next >= query->sites.size()) {
        if (query->fail) query->fail(query->lastError);
        return;
    }
    // The index moves on before the request starts, so a retry cannot ask the same site again.
    const std::string site = query->sites[query->next++];
    engine::Ref<BrisolSdk> self(this);
    auto tryNext = [self, query](std::string error) {
        query->lastError = std::move(error);
        // If the facade is gone the chain stops here, and neither callback is called.
        if (auto* sdk = self.get()) sdk->AskTimeSource(query);
    };
    HttpGet(
        site,
        [query, tryNext, site](const HttpGetSuccessResult& result) {
            std::optional<std::string> date = FindHeader(result.Header, "Date");
            if (!date) return tryNext("header no  key:Date");
            std::optional<int64_t> seconds = engine::ParseHttpDate(*date);
            // Only the first 64 characters of the header are quoted, which bounds the error text.
            if (!seconds) return tryNext(site + ": \"Date\" is not a date: " + date->substr(0, 64));
            // The query owns the callback, so a good answer is delivered even after the facade is
            // gone.
            if (query->success) query->success(*seconds);
        },
        tryNext, {}, kTimeSourceTimeOut);
}

void BrisolSdk::GetIp(const TextListener& success, const HttpFail&) {
    if (success) success(hasCacheIp_ ? ip_ : std::string("127.0.0.1"));
}

void BrisolSdk::GetArea(const std::function<void(const AreaData&)>& success, const HttpFail&) {
    AreaData area;
    // The text means "overseas". The address below is the one GetIp gives when no address is
    // cached.
    area.country = "海外";
    area.ip = "127.0.0.1";
    area.code = 200;
    area.desc = "success";
    if (success) success(area);
}

}  // namespace tempolane
