// The facade's requests to the outside, against servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/log/log.h"
#include "platform/brisol_sdk.h"
#include "platform_fixture.h"
#include "support/loopback_server.h"
#include "support/time_zone.h"

using namespace tempolane;

namespace {

using testsupport::LoopbackServer;

// Answers arrive while the engine is stepped, so a test starts a request, steps until its callback
// has set a variable, and then checks that variable.
class SdkNetTest : public platformtest::PlatformTest {
  protected:
    // Steps until `done` (bounded, so a broken request cannot hang the test).
    template <class Done>
    bool StepUntil(Done done) {
        // The limit is in real time. Engine time moves by a fixed amount per step, however long
        // the server takes, so it could not bound the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Step();
            // Gives the request real time to progress instead of spinning through steps.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asks once more, so an answer that came in the last step before the deadline still
        // counts. False means the wait ran out.
        return done();
    }
    BrisolSdk& sdk() { return BrisolSdk::Instance(); }
};

TEST_F(SdkNetTest, GetUrlAddsTheTimeStampAfterAnyQuery) {
    engine().wallClock().Pin(1688947200);  // 2023-07-10 00:00:00 UTC
    EXPECT_EQ(sdk().TimeStampNow(), 1688947200);
    struct Case {
        const char* url;
        const char* expected;
    };
    // The stamp is a query value with an empty key: it is joined with "?" when the address has no
    // query and with "&" when it has one.
    for (const Case c : {Case{"http://127.0.0.1/c.json", "http://127.0.0.1/c.json?=1688947200"},
                         Case{"http://127.0.0.1/c.json?v=2", "http://127.0.0.1/c.json?v=2&=1688947200"}})
        EXPECT_EQ(sdk().GetUrl(c.url), c.expected);
}

TEST_F(SdkNetTest, GetAndPostCarryHeadersAndBodyAndErrorsGoToFail) {
    LoopbackServer server([](const httplib::Request& request, httplib::Response& response) {
        if (request.path == "/missing") {
            response.status = 404;
            return;
        }
        // Sends the request's header back under another name, so one check covers headers in both
        // directions.
        response.set_header("X-Echo", request.get_header_value("X-Token"));
        // For a GET without a body this gives "GET:", which also shows that none was sent.
        response.set_content(request.method + ":" + request.body, "text/plain");
    });
    std::optional<HttpGetSuccessResult> got;
    // There is no fail callback here, so a failed request leaves got empty and shows up as
    // StepUntil returning false.
    sdk().HttpGet(server.Url("/a"), [&](const HttpGetSuccessResult& r) { got = r; }, nullptr,
                  {{"X-Token", "t1"}}, 5.0f);
    ASSERT_TRUE(StepUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->Data, "GET:");
    EXPECT_EQ(got->StatusCode, 200);
    EXPECT_EQ(got->Header["X-Echo"], "t1");

    std::optional<HttpPostSuccessResult> posted;
    // The body is not ASCII, so the check also covers its bytes surviving the round trip. A time
    // out of 0 stands for the longest limit, not for immediate expiry.
    sdk().HttpPost(server.Url("/p"), "歌", [&](const HttpPostSuccessResult& r) { posted = r; },
                   nullptr, {}, 0.0f);
    ASSERT_TRUE(StepUntil([&] { return posted.has_value(); }));
    EXPECT_EQ(posted->Data, "POST:歌");
    EXPECT_EQ(posted->StateCode, 200);

    std::optional<std::string> error;
    sdk().HttpGet(server.Url("/missing"), nullptr, [&](const std::string& e) { error = e; });
    ASSERT_TRUE(StepUntil([&] { return error.has_value(); }));
    EXPECT_NE(error->find("404"), std::string::npos) << *error;
}

// TimeLimit is static and needs no running game, hence a plain TEST without the fixture.
TEST(SdkHttpClientTest, ATimeOutOfZeroOrBelowIsTheLongestLimit) {
    EXPECT_FLOAT_EQ(SdkHttpClient::TimeLimit(0.0f), engine::HttpRequest::kMaxTimeoutSeconds);
    EXPECT_FLOAT_EQ(SdkHttpClient::TimeLimit(-3.0f), engine::HttpRequest::kMaxTimeoutSeconds);
    EXPECT_FLOAT_EQ(SdkHttpClient::TimeLimit(2.5f), 2.5f);
}

TEST_F(SdkNetTest, LoadCdnConfigAlwaysCompletesOnceAndOnlyObjectsFillTheMap) {
    struct Case {
        const char* body;
        int status;
        size_t entries;
        const char* logged;
    };
    // "[1,2]" is valid JSON but not an object. "{}" would pass as an object, so that case fails on
    // its status alone; its size is 0 either way, and the logged text is what tells the outcomes
    // apart.
    const Case cases[] = {
        {R"({"a":1,"b":"x"})", 200, 2, "load config done"},
        {"[1,2]", 200, 0, "load config error"},
        {"not json", 200, 0, "load config error"},
        {"{}", 500, 0, "load config error"},
    };
    for (const Case& c : cases) {
        LoopbackServer server([&c](const httplib::Request& request, httplib::Response& response) {
            // target includes the query, so this also checks that the time stamp was added. The
            // clock is pinned before the request for that reason.
            EXPECT_EQ(request.target, "/config.json?=1688947200");
            response.status = c.status;
            response.set_content(c.body, "application/json");
        });
        engine().wallClock().Pin(1688947200);
        // A fresh capture for each case, so a line logged by an earlier case cannot satisfy this
        // one.
        engine::LogCapture log;
        // Collects sizes instead of setting a flag, so a second completion would be seen.
        std::vector<size_t> completions;
        sdk().LoadCdnConfig(server.Url("/config.json"),
                            [&](const SdkJsonObject& config) { completions.push_back(config.size()); },
                            5.0f);
        EXPECT_TRUE(StepUntil([&] { return !completions.empty(); })) << c.body;
        // Leaves room for a surplus completion to arrive before the list is compared.
        Step(3);
        // The braces make a list of one element, the expected size, not a vector of that many
        // elements.
        EXPECT_EQ(completions, std::vector<size_t>{c.entries}) << c.body;
        EXPECT_TRUE(log.Contains(c.logged)) << c.body;
    }
}

// Four time sources on loopback; the machine's zone is far from UTC, so a
// "Date" read as local time would be off by hours.
class TimeSourcesTest : public SdkNetTest {
  protected:
    static httplib::Server::Handler Status(int status) {
        return [status](const httplib::Request&, httplib::Response& r) { r.status = status; };
    }
    static httplib::Server::Handler Dated(std::string date) {
        // Captures date by value because the handler is called after Dated has returned.
        return [date](const httplib::Request&, httplib::Response& r) {
            // An empty date leaves the header out, which is a different failure from a header that
            // cannot be parsed.
            if (!date.empty()) r.set_header("Date", date);
            r.set_content("front page", "text/html");
        };
    }
    // Los Angeles is seven hours behind UTC in July, so midnight read as local time would give
    // 1688972400 instead of 1688947200.
    testsupport::ScopedTimeZone zone_{"America/Los_Angeles"};
};

TEST_F(TimeSourcesTest, TheFirstSourceWithADateGivesTheTimeAndWhenNoneHasFailGetsTheLastError) {
    LoopbackServer refusing(Status(503));
    LoopbackServer undated(Dated(""));
    LoopbackServer badDate(Dated("soon"));
    LoopbackServer dated(Dated("Mon, 10 Jul 2023 00:00:00 GMT"));

    struct Case {
        std::vector<std::string> sources;
        std::optional<int64_t> seconds;
        std::string error;
    };
    // In the first case three sources fail in different ways before the dated one answers. The
    // other two differ in which source comes last, and the expected error follows that one: a
    // missing header in the second, status 503 in the third.
    const Case cases[] = {
        {{refusing.Url(), undated.Url(), badDate.Url(), dated.Url()}, 1688947200, ""},
        {{undated.Url(), refusing.Url(), badDate.Url(), undated.Url()}, std::nullopt,
         "header no  key:Date"},
        {{undated.Url(), undated.Url(), badDate.Url(), refusing.Url()}, std::nullopt, "503"},
    };
    for (const Case& c : cases) {
        BrisolSdk::SetTimeSources(c.sources);
        std::optional<int64_t> seconds;
        std::optional<std::string> error;
        // Counts both callbacks together, so success followed by failure, or the reverse, would
        // give 2.
        int answers = 0;
        sdk().GetNTP([&](int64_t s) { seconds = s, ++answers; },
                     [&](const std::string& e) { error = e, ++answers; });
        ASSERT_TRUE(StepUntil([&] { return answers > 0; }));
        Step(3);
        EXPECT_EQ(answers, 1);
        // When a failure is expected this compares with an empty optional, which also proves that
        // the success callback did not run.
        EXPECT_EQ(seconds, c.seconds);
        if (!c.seconds) {
            ASSERT_TRUE(error);
            EXPECT_NE(error->find(c.error), std::string::npos) << *error;
        }
    }
}

TEST_F(SdkNetTest, IpAndAreaAreFixedAnswers) {
    std::string ip;
    // The result is read without stepping, so the callback has to run before GetIp returns.
    // GetArea below is held to the same.
    sdk().GetIp([&](const std::string& text) { ip = text; }, nullptr);
    EXPECT_EQ(ip, "127.0.0.1");
    std::optional<AreaData> area;
    sdk().GetArea([&](const AreaData& a) { area = a; }, nullptr);
    ASSERT_TRUE(area);
    // Comparing the whole text fixes the field order too, and that the unset net is written as
    // null instead of being left out.
    EXPECT_EQ(SdkJson::ToJson(*area),
              R"({"country":"海外","short_name":"","province":"","city":"","area":"","isp":"",)"
              R"("net":null,"ip":"127.0.0.1","code":200,"desc":"success"})");
    std::optional<AreaData> back = SdkJson::FromJson<AreaData>(SdkJson::ToJson(*area));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->country, "海外");
    EXPECT_EQ(back->code, 200);
    // The null comes back as unset.
    EXPECT_FALSE(back->net);
}

}  // namespace
