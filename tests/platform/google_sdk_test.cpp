// The Android bridge's protocol, against the simulated host activity: host
// methods and their arguments, the replies through "BRISOL_SDK_CALLBACK", and
// what the facade makes of them.
#include "platform/google_sdk_instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/event_text.h"
#include "engine/engine.h"
#include "engine/log/log.h"
#include "platform/android_bridge.h"
#include "platform/brisol_sdk.h"
#include "platform/simulated_host_activity.h"
#include "platform_fixture.h"

using namespace tempolane;

namespace {

// Fixture with a simulated host activity attached, so that the facade builds the real
// GoogleSdkInstance. Calls go from the facade through the bridge to the simulation, which records
// them; answers come back as engine messages to the callback object, either from Reply() or from
// the simulation's own timers.
class GoogleSdkTest : public platformtest::PlatformTest {
  protected:
    GoogleSdkTest() {
        PlatformSimConfig config;
        config.videoSeconds = 2.0f;
        config.payDefault = PlatformSimConfig::PayAnswer::None;  // the tests answer by hand
        // With no remote config set, the simulation does not answer that request, which leaves the
        // tests free to reply by hand or let the time-out run.
        config.remoteConfig.reset();
        config.country = "BR";
        sim_ = std::make_shared<SimulatedHostActivity>(config, engine().android(),
                                                       engine().tasks());
        // Attaching has to come before the first sdk() call, because the facade looks for its
        // bridge class while it is built.
        AttachHostActivity(engine().android(), sim_);
    }
    // Undoes the attachment, so that a test without a host, such as NoHostTest, does not find this
    // one's bridge class.
    ~GoogleSdkTest() override { DetachHostActivity(engine().android()); }

    BrisolSdk& sdk() { return BrisolSdk::Instance(); }
    GoogleSdkInstance& bridge() {
        auto* bridge = dynamic_cast<GoogleSdkInstance*>(sdk().goolgeSdk());
        EXPECT_NE(bridge, nullptr);
        return *bridge;
    }
    // The library answering, as a real one does: an engine message, seen next frame.
    void Reply(const std::string& method, const std::string& text) {
        engine().android().SendMessage("BRISOL_SDK_CALLBACK", method, text);
        Step();
    }
    std::vector<std::string> Calls() const {
        std::vector<std::string> out;
        for (const auto& call : sim_->calls()) out.push_back(call.Describe());
        return out;
    }
    // The one text argument of the last call of `method`.
    std::string LastArgument(const std::string& method) const {
        // Searches from the newest call backwards and passes over calls with a different number of
        // arguments, so a test that reports several times reads its latest message.
        for (auto it = sim_->calls().rbegin(); it != sim_->calls().rend(); ++it)
            if (it->method == method && it->args.size() == 1)
                return std::get<std::string>(it->args[0]);
        ADD_FAILURE() << "no call of " << method;
        return {};
    }
    size_t CountOf(const std::string& method) const {
        size_t n = 0;
        for (const auto& call : sim_->calls()) n += call.method == method;
        return n;
    }

    std::shared_ptr<SimulatedHostActivity> sim_;
};

TEST_F(GoogleSdkTest, EachOperationCallsItsHostMethodWithItsArgumentForm) {
    EXPECT_TRUE(BridgeRegistry::Has(BrisolSdk::GOOGLE_SDK_CLASS_NAME));
    ASSERT_NE(sdk().goolgeSdk(), nullptr);
    EXPECT_NE(engine().scene().Find("BRISOL_SDK_CALLBACK"), nullptr);

    sdk().ShowBanner(BannerType::Top);
    sdk().ShowBanner(BannerType::Bottom);
    sdk().HideBanner();
    EXPECT_TRUE(sdk().HasVideo());
    EXPECT_TRUE(sdk().HasInters());
    sdk().ShowInters("win", nullptr);
    sdk().ShowVideo("revive", nullptr, nullptr);
    // Only the product id and name reach the host, packed into one JSON text with the quotes in
    // the name escaped. The price and the description are left out, as the list below shows.
    sdk().Pay(99, "iap.coin1", "Coins \"big\"", "not sent");
    EXPECT_EQ(sdk().GetNetWorkCountryIso(), "BR");
    EXPECT_FALSE(bridge().IsSupportExit());
    bridge().Exit();

    // The full record is compared, so building the facade must not call the host by itself. Banner
    // positions travel as text, "0" for the top and "1" for the bottom.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           R"(ShowBanner("0"))", R"(ShowBanner("1"))", "HideBanner()",
                           "getVideoFlag()", "getIntersFlag()", R"(ShowInters("win"))",
                           R"(showVideo("revive"))",
                           R"(pay("{\"productId\":\"iap.coin1\",\"productName\":\"Coins \\\"big\\\"\"}"))",
                           "getNewWorkCountryIso()", "isSupportExit()", "Exit()"}));
}

TEST_F(GoogleSdkTest, OnlyTheVideoReplyOneIsAReward) {
    struct Case {
        const char* reply;
        bool rewarded;
    };
    // The reply has to equal "1" exactly. "11" starts with it and "true" means much the same, yet
    // both end the request as a failure.
    for (const Case c : {Case{"1", true}, Case{"0", false}, Case{"", false}, Case{"true", false},
                         Case{"11", false}}) {
        int success = 0, fail = 0;
        sdk().ShowVideo("oil", [&] { ++success; }, [&] { ++fail; });
        // The simulation also starts a 2 second video of its own for each request. The five cases
        // take a frame each, so they are done before it could answer.
        Reply("BRISOL_VideoCallBack", c.reply);
        EXPECT_EQ(success, c.rewarded ? 1 : 0) << '"' << c.reply << '"';
        EXPECT_EQ(fail, c.rewarded ? 0 : 1) << '"' << c.reply << '"';
    }
}

TEST_F(GoogleSdkTest, TheSimulatedVideoEndsAfterItsTimeAsConfigured) {
    int success = 0, fail = 0;
    sdk().ShowVideo("unlockSong", [&] { ++success; }, [&] { ++fail; });
    // Steps to just short of the 2 seconds, then the next 0.2 goes past them. The cast cuts the
    // result down to whole frames, so the gap on either side keeps rounding from deciding the
    // outcome.
    Step(static_cast<int>(1.9f / platformtest::kStep));
    EXPECT_EQ(success + fail, 0);
    Step(static_cast<int>(0.2f / platformtest::kStep));
    EXPECT_EQ(success, 1);

    // The test holds the same simulation object that the bridge talks to, so a changed setting
    // applies to the video requested next.
    sim_->config().videoRewarded = false;
    sdk().ShowVideo("unlockSong", [&] { ++success; }, [&] { ++fail; });
    Step(static_cast<int>(2.2f / platformtest::kStep));
    EXPECT_EQ(fail, 1);

    sim_->config().videoReady = false;
    EXPECT_FALSE(sdk().HasVideo());
    // The facade passes the request on even though HasVideo() has just said no. The caller still
    // gets its failure callback, so it is not left waiting.
    sdk().ShowVideo("unlockSong", [&] { ++success; }, [&] { ++fail; });
    Step();
    EXPECT_EQ(fail, 2) << "a video that is not ready ends at once, unwatched";
    EXPECT_EQ(success, 1);
}

TEST_F(GoogleSdkTest, APurchaseIsGrantedOnceForThePendingProductOnly) {
    std::vector<std::string> granted;
    EventManager::AddListener<std::string>(
        events::kBuyFinished, [&](const std::string& id) { granted.push_back(id); });
    // The cases run in order and build on each other. The second sends the first one's success
    // again without a new Pay, and is refused because the first answer used up the pending
    // purchase. "TRUE" counts as a plain failure: only the lower case word grants.
    struct Case {
        const char* reply;
        bool payFirst;
        std::vector<std::string> granted;
        const char* logged;  // null: no warning
    };
    const Case cases[] = {
        {"iap.coin1,true", true, {"iap.coin1"}, nullptr},
        {"iap.coin1,true", false, {}, "which no purchase is waiting on"},  // a second success
        {"iap.coin1,TRUE", true, {}, nullptr},
        {"iap.coin1,false", true, {}, nullptr},
        {"iap.coin1", true, {}, "has no comma"},
        {"iap.coin9,true", true, {}, "which no purchase is waiting on"},
    };
    for (const Case& c : cases) {
        granted.clear();
        engine::LogCapture log;
        if (c.payFirst) sdk().Pay(0, "iap.coin1", "Coins", "");
        Reply("KeloAndroidPayCallback", c.reply);
        EXPECT_EQ(granted, c.granted) << c.reply;
        if (c.logged) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.logged)) << c.reply;
        }
        // A purchase left waiting (no comma, another product) is answered so the next case starts clean.
        if (c.payFirst && granted.empty()) Reply("KeloAndroidPayCallback", "iap.coin1,false");
    }
    // Checks that the clean-up reply after the last case, a failure for iap.coin1, granted
    // nothing.
    EXPECT_TRUE(granted.empty());

    // The simulated store answers by itself when told to.
    sim_->config().payDefault = PlatformSimConfig::PayAnswer::Success;
    sdk().Pay(0, "iap.coin2", "More coins", "");
    Step(static_cast<int>(0.6f / platformtest::kStep));
    EXPECT_EQ(granted, std::vector<std::string>{"iap.coin2"});
}

TEST_F(GoogleSdkTest, OnlyTheInterstitialCloseCodeRunsTheCloseCallback) {
    int closed = 0;
    sdk().ShowInters("fail", [&] { ++closed; });
    // Any code but "0" is ignored here and leaves the callback in place for the close report that
    // follows.
    Reply("BRISOL_IntersCallBack", "1");
    EXPECT_EQ(closed, 0);
    Reply("BRISOL_IntersCallBack", "0");
    EXPECT_EQ(closed, 1);
    Step(static_cast<int>(1.1f / platformtest::kStep));
    // One ShowInters call sees two closes, the "0" sent by hand and the simulation's own. The
    // callback stays stored after it has run, unlike the video callbacks, so the count reaches 2.
    EXPECT_EQ(closed, 2) << "the simulated interstitial closes after its time";
}

TEST_F(GoogleSdkTest, AnalyticsMessagesAreExactAndValidJsonForAnyText) {
    KVItems items;
    items.Add("a", 1).Add("b", 2.5f).Add("c", true).Add("d", "x");
    sdk().DoEventMultiple("Game", items, EventLevel::Level_6);
    // The data keeps the order in which the items were added, with numbers and booleans unquoted,
    // and the level goes out as a number.
    EXPECT_EQ(LastArgument("reportAnalytics"),
              R"({"eventName":"Game","data":{"a":1,"b":2.5,"c":true,"d":"x"},"level":6})");

    sdk().DotEvent("Load", "time", 0.1f, EventLevel::Level_6);
    // A float has to be written in its short form. Widened to a double first, 0.1f would come out
    // as 0.10000000149.
    EXPECT_EQ(LastArgument("reportAnalytics"),
              R"({"eventName":"Load","data":{"time":0.1},"level":6})");

    for (const std::string& text : {std::string("say \"hi\"\\"), std::string("line\nfeed\ttab\x01"),
                                   std::string("歌曲 ünïcode"), std::string("bad \xff\xfe utf-8")}) {
        sdk().DoEventMultiple("Unlock", KVItems().Add("song_name", text), EventLevel::Level_0);
        std::string message = LastArgument("reportAnalytics");
        // The message must be printable ASCII throughout, so control characters and non-Latin text
        // travel as escapes. Reading the bytes as unsigned keeps those above 0x7f from turning
        // negative in the comparison.
        for (unsigned char ch : message) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << message;
        auto parsed = engine::ParseJson(message, "analytics message");
        ASSERT_TRUE(parsed) << message;
        // Bytes that are not UTF-8 cannot come back unchanged, so for that text only the valid
        // JSON is checked, not the value.
        if (text.find('\xff') == std::string::npos) {
            EXPECT_EQ((*parsed)["data"]["song_name"], text);
        }
    }
}

TEST_F(GoogleSdkTest, UserPropertiesAreSentOnlyAsWholePairs) {
    // Three values make one pair and a name without a value. The call is dropped as a whole
    // instead of sending the pair that is complete, and an empty list sends nothing either.
    bridge().SetUserProperty({std::string("a"), int32_t{1}, std::string("b")});
    bridge().SetUserProperty({});
    EXPECT_EQ(CountOf("setUserProperty"), 0u);

    sdk().SetUserProperty(KVItems().Add("isguide", 1).Add("song_sort", "3,\"1\"").Add("f", 0.5f));
    EXPECT_EQ(LastArgument("setUserProperty"), R"({"isguide":1,"song_sort":"3,\"1\"","f":0.5})");
}

TEST_F(GoogleSdkTest, NetworkKindsMapAndOthersAreUnknown) {
    struct Case {
        const char* reported;
        NetworkType type;
    };
    // Upper and lower case are treated alike, while a name outside the known set, such as "LTE",
    // gives UnKnown, as does an empty one.
    for (const Case c : {Case{"wifi", NetworkType::WIFI}, Case{"WIFI", NetworkType::WIFI},
                         Case{"5g", NetworkType::_5G}, Case{"4G", NetworkType::_4G},
                         Case{"3G", NetworkType::_3G}, Case{"2g", NetworkType::_2G},
                         Case{"no", NetworkType::NO}, Case{"LTE", NetworkType::UnKnown},
                         Case{"UNKNOWN", NetworkType::UnKnown}, Case{"", NetworkType::UnKnown}}) {
        // Changed between calls on the same facade, so the type has to be asked from the host each
        // time and not remembered.
        sim_->config().network = c.reported;
        EXPECT_EQ(sdk().GetNetworkType(), c.type) << c.reported;
    }
}

TEST_F(GoogleSdkTest, RemoteConfigCompletesOnceByAnswerOrTimeOut) {
    std::vector<std::string> got;
    auto complete = [&](const std::string& text) { got.push_back(text); };

    sdk().RequestRemoteConfig(complete, 8.0f);
    // The host is asked during the call itself. Its answer comes back later through the callback
    // object.
    EXPECT_EQ(Calls().back(), "reqRemoteConfig()");
    Reply("KeloAndroidReqRemoteConfigCallback", R"({"isGuide":1})");
    EXPECT_EQ(got, std::vector<std::string>{R"({"isGuide":1})"});

    got.clear();
    sdk().RequestRemoteConfig(complete, 0.5f);
    Step(static_cast<int>(0.6f / platformtest::kStep));
    EXPECT_EQ(got, std::vector<std::string>{""});
    // The time-out has already completed this request with an empty string, so the answer must not
    // complete it again.
    Reply("KeloAndroidReqRemoteConfigCallback", R"({"late":true})");
    EXPECT_EQ(got, std::vector<std::string>{""}) << "the late answer is dropped";

    got.clear();
    sdk().RequestRemoteConfig(complete, 0.0f);
    // Even with a time-out of 0 the completion waits for the next frame, so callers with a bridge
    // do not get it inside their own call.
    EXPECT_TRUE(got.empty());
    Step();
    EXPECT_EQ(got, std::vector<std::string>{""}) << "a time-out of 0 fires on the next frame";

    // The simulated library answers after its delay.
    sim_->config().remoteConfig = R"({"song_sort":"2,1"})";
    sim_->config().remoteConfigSeconds = 1.0f;
    got.clear();
    sdk().RequestRemoteConfig(complete, 8.0f);
    Step(static_cast<int>(1.1f / platformtest::kStep));
    EXPECT_EQ(got, std::vector<std::string>{R"({"song_sort":"2,1"})"});
}

TEST_F(GoogleSdkTest, ARemoteConfigThatIsNotASmallJsonObjectArrivesAsEmptyWithALogLine) {
    struct Case {
        std::string text;
        const char* logged;
    };
    // The last two texts are valid JSON and fail on limits alone. One nests 5000 arrays; the other
    // wraps as many characters as the cap allows in 8 more bytes of JSON, which takes it over.
    // Refused text still completes the request, once and with an empty string.
    const Case cases[] = {
        {"not json", "not valid JSON"},
        {"[1,2]", "not a JSON object"},
        {std::string(5000, '[') + std::string(5000, ']'), "nested deeper than"},
        {"{\"k\":\"" + std::string(GoogleSdkInstance::kMaxReplyJsonBytes, 'x') + "\"}",
         "over the cap"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        engine::LogCapture log;
        sdk().RequestRemoteConfig([&](const std::string& text) { got.push_back(text); }, 8.0f);
        Reply("KeloAndroidReqRemoteConfigCallback", c.text);
        EXPECT_EQ(got, std::vector<std::string>{""}) << c.logged;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.logged)) << c.logged;
    }
}

TEST_F(GoogleSdkTest, ProductDetailsAreFetchedOnceThenServedFromTheCache) {
    // The 7 in the list is not a product and is skipped, so the listener is given one entry and
    // the answer still counts as a success.
    sim_->config().productInfo =
        R"([{"id":"iap.coin1","name":"Coins","price":"$1","type":1}, 7])";
    std::vector<std::pair<bool, size_t>> answers;
    auto listener = [&](bool ok, const std::vector<ProductInfo>& infos) {
        answers.emplace_back(ok, infos.size());
        if (!infos.empty()) {
            EXPECT_EQ(infos[0].price, "$1");
        }
    };
    sdk().RequestProductInfo(listener);
    Step();
    sdk().RequestProductInfo(listener);
    // The first answer needed a frame, but no frame is stepped after the second request, so that
    // one must be answered during the call, from the cache.
    EXPECT_EQ(answers, (std::vector<std::pair<bool, size_t>>{{true, 1}, {true, 1}}));
    // One fetch takes two host calls, a request and then a read of the result. Both counts stay at
    // 1, which shows that the second request did not reach the host.
    EXPECT_EQ(CountOf("reqProductInfo"), 1u);
    EXPECT_EQ(CountOf("getProductInfo"), 1u);

    // Subscriptions come as an object of entries, not as a list. The spelling "expireVaild" is
    // part of the message format, so correcting it on one side only would lose the field.
    sim_->config().subscriptions = R"({"s":{"productId":"sub.month","expireTime":5,"expireVaild":true}})";
    std::vector<SubscribeState> states;
    sdk().RequestSubscribeStates([&](bool, const std::vector<SubscribeState>& s) { states = s; },
                                 false);
    Step();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].productId, "sub.month");
    EXPECT_TRUE(states[0].expireVaild);
}

TEST_F(GoogleSdkTest, ARebuiltFacadeTakesOverTheOneCallbackObject) {
    // Builds the first facade, and with it the callback object, before the instance is forgotten.
    sdk();
    BrisolSdk::SetInstanceNull();
    int success = 0;
    sdk().ShowVideo("oil", [&] { ++success; }, nullptr);
    Reply("BRISOL_VideoCallBack", "1");
    // The reply goes to the callback object by name and has to end up at the new facade, which
    // holds the waiting request.
    EXPECT_EQ(success, 1);
    int callbackObjects = 0;
    for (engine::GameObject* root : engine().scene().roots())
        callbackObjects += root->name() == "BRISOL_SDK_CALLBACK";
    // Host messages are addressed by name, so a second object with this name could take replies
    // meant for the facade in use.
    EXPECT_EQ(callbackObjects, 1);
}

// Nothing is attached here, so the bridge class stays unregistered and the facade uses its
// fallbacks.
class NoHostTest : public platformtest::PlatformTest {};

TEST_F(NoHostTest, WithoutAHostActivityNoBridgeIsRegisteredAndNothingWaits) {
    EXPECT_FALSE(BridgeRegistry::Has(BrisolSdk::GOOGLE_SDK_CLASS_NAME));
    EXPECT_EQ(BrisolSdk::Instance().goolgeSdk(), nullptr);
    std::vector<std::string> got;
    BrisolSdk::Instance().RequestRemoteConfig([&](const std::string& t) { got.push_back(t); }, 8);
    // The 8 second time-out plays no part: without a bridge the empty answer comes before the call
    // returns.
    EXPECT_EQ(got, std::vector<std::string>{""});
}

TEST(PlatformSimConfigTest, TheExampleFileLoadsAndABadFileLeavesNoHost) {
    // Loads the example from the documentation folder beside the assets, so a change to that file
    // or to the format must keep the values below in step.
    std::optional<PlatformSimConfig> example =
        PlatformSimConfig::Load(std::filesystem::path(TEMPOLANE_ASSETS) / "../docs/platform-sim.json");
    ASSERT_TRUE(example);
    EXPECT_TRUE(example->videoRewarded);
    EXPECT_FLOAT_EQ(example->videoSeconds, 2.0f);
    EXPECT_EQ(example->payAnswers.at("iap.coin3"), PlatformSimConfig::PayAnswer::None);
    ASSERT_TRUE(example->remoteConfig);
    // The remote config is held as text, just as the host would send it, so the example has to
    // contain a JSON object in a string the bridge will accept.
    EXPECT_TRUE(engine::ParseJsonObject(*example->remoteConfig, "example"));
    EXPECT_EQ(example->country, "BR");

    engine::LogCapture log;
    // A file that cannot be loaded gives no config at all instead of a default one, so the caller
    // can tell that no host should be simulated.
    EXPECT_FALSE(PlatformSimConfig::Load("/nonexistent/platform-sim.json"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "runs without a host activity"));

    // A readable file with bad values is treated more gently than a missing one: "maybe" and "two"
    // are passed over and the defaults stay, a rewarded video of 1 second, with a warning that
    // names the field.
    engine::Json wrong = engine::Json::parse(R"({"video":{"ends":"maybe","seconds":"two"}})");
    PlatformSimConfig defaults = PlatformSimConfig::From(wrong, "sim");
    EXPECT_TRUE(defaults.videoRewarded);
    EXPECT_FLOAT_EQ(defaults.videoSeconds, 1.0f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"ends\""));
}

}  // namespace
