/*
 * Checks the BrisolSdk facade in three settings: with no bridge registered, with a FakeBridge, and
 * with bridge classes of the wrong kind. Without a bridge the facade answers requests itself and
 * at once. With one, a request stores its callbacks in the facade and goes on to the bridge; the
 * test then plays the bridge by calling the functions the facade installed on it, and counts which
 * callbacks ran. The facade is a shared instance that takes up its bridge while it is built, so a
 * bridge class must be registered before the first Instance() call. Tests pass time by calling
 * Step().
 */
#include "platform/brisol_sdk.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "engine/engine.h"
#include "engine/log/log.h"
#include "platform/pay_result.h"
#include "platform_fixture.h"

using namespace tempolane;
using platformtest::FakeBridge;
using platformtest::ScopedBridgeClass;

namespace {

// Counts how often each outcome of one request ran.
struct Counts {
    int success = 0;
    int fail = 0;
    // The returned callback holds a pointer to this object, so a Counts must stay in place and
    // alive for as long as the callback can still run.
    CallBack Success() {
        return [this] { ++success; };
    }
    CallBack Fail() {
        return [this] { ++fail; };
    }
};

// No test of this fixture registers a bridge class, so Instance() finds none and the facade falls
// back to its own answers.
class BrisolSdkFallbackTest : public platformtest::PlatformTest {};

TEST_F(BrisolSdkFallbackTest, InstanceIsMadeOnceOnItsOwnObjectAndCanBeForgotten) {
    EXPECT_FALSE(BrisolSdk::HasInstance());
    BrisolSdk& sdk = BrisolSdk::Instance();
    EXPECT_TRUE(BrisolSdk::HasInstance());
    EXPECT_EQ(&BrisolSdk::Instance(), &sdk);
    ASSERT_NE(sdk.gameObject(), nullptr);
    EXPECT_EQ(sdk.gameObject()->name(), "BrisolSdk");
    EXPECT_EQ(engine().scene().Find("BrisolSdk"), sdk.gameObject());
    EXPECT_NE(engine().scene().Find("本地云存档模拟"), nullptr);
    EXPECT_EQ(sdk.goolgeSdk(), nullptr);

    // Forgetting the instance does not make a new one: HasInstance() stays false until the next
    // Instance() call, which builds another facade instead of handing back the first.
    BrisolSdk::SetInstanceNull();
    EXPECT_FALSE(BrisolSdk::HasInstance());
    EXPECT_NE(&BrisolSdk::Instance(), &sdk);
}

TEST_F(BrisolSdkFallbackTest, EveryServiceAnswersAtOnceWithItsFallback) {
    BrisolSdk& sdk = BrisolSdk::Instance();

    Counts init;
    sdk.InitSdk(init.Success(), init.Fail());
    // No frame is stepped between the request and this check, so the fallback has to run the
    // callback before InitSdk returns.
    EXPECT_EQ(init.success, 1);
    EXPECT_EQ(init.fail, 0);

    Counts video;
    sdk.ShowVideo("revive", video.Success(), video.Fail());
    EXPECT_EQ(video.success, 1);
    EXPECT_EQ(video.fail, 0);
    // The two answers differ because the fallback grants a video reward at once, while it has no
    // interstitial to offer.
    EXPECT_TRUE(sdk.HasVideo());
    EXPECT_FALSE(sdk.HasInters());

    std::vector<std::string> configs;
    sdk.RequestRemoteConfig([&](const std::string& text) { configs.push_back(text); }, 8.0f);
    // An empty string stands for "no remote config". It arrives during the call itself, without
    // waiting for the 8 second time-out.
    EXPECT_EQ(configs, std::vector<std::string>{""});

    EXPECT_EQ(sdk.GetNetworkType(), NetworkType::UnKnown);
    EXPECT_EQ(sdk.GetNetWorkCountryIso(), "");
    EXPECT_EQ(sdk.GetChannelName(), ChannelName::Unknown);
    EXPECT_EQ(BrisolSdk::GetVersionCode(), "1.0.0.230710_g_r");
    std::string id = engine().device().uniqueId();
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(sdk.GetSDKUserID(), id);
    EXPECT_EQ(sdk.GetDeviceUniqueID(), id);
    EXPECT_EQ(sdk.GetMiniGameScreenSize(), engine().device().screenSize());

    // Nothing more arrives later: no time-out is left behind.
    Step(60 * 9);
    // The 540 frames stepped above are nine seconds at 60 frames a second, which is past the 8
    // second time-out. A timer left running would have added a second empty entry by now.
    EXPECT_EQ(configs.size(), 1u);
    EXPECT_EQ(video.success, 1);
}

TEST_F(BrisolSdkFallbackTest, InterstitialAndVideoReportsWithNothingWaitingAreHarmless) {
    BrisolSdk& sdk = BrisolSdk::Instance();
    int listened = 0;
    BrisolSdk::OnVideoRewardSuccessEvent().Connect([&] { ++listened; });
    Counts closed;
    sdk.ShowInters("win", closed.Success());  // no interstitial here, so nothing is stored

    // From here on, reports arrive that no stored request is waiting for. They must return without
    // running a callback and without a crash.
    sdk.OnIntersCallBack(CallBackCode::IntersOnClose, "");
    sdk.OnRewardVideoCallBack(true);
    sdk.InvokeVideoSuccess();
    sdk.InvokeVideoFail();

    EXPECT_EQ(closed.success, 0);
    // The reward event belongs to a request that was waiting, not to the report alone: a success
    // report with no request behind it must not raise it.
    EXPECT_EQ(listened, 0);
}

TEST_F(BrisolSdkFallbackTest, LogLinesCarryThePrefixAndToastsAreNumbered) {
    engine::LogCapture log;
    BrisolSdk& sdk = BrisolSdk::Instance();
    // Toast numbers start at 1 for a newly built facade and go up by one with each of these calls,
    // whatever arguments are given.
    EXPECT_EQ(sdk.ShowToast("没有可用的视频", false, 1.0f), 1);
    EXPECT_EQ(sdk.ShowToast("second"), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "##brisol sdk:toast: 没有可用的视频"));
    sdk.PlayMiniGameBgm("Assets/Music/a.mp3");
    EXPECT_TRUE(log.Contains("##brisol sdk:PlayMiniGameBgm Assets/Music/a.mp3"));
}

TEST_F(BrisolSdkFallbackTest, CustomAdPivotAboveEightIsLoggedAsAnError) {
    BrisolSdk& sdk = BrisolSdk::Instance();
    // 8 is the last pivot accepted and 9 the first refused. The capture is made anew for each
    // pivot, so an error logged for 9 cannot count for 42.
    for (int pivot : {0, 8, 9, 42}) {
        engine::LogCapture log;
        sdk.ShowCustomAdPos(pivot, {0.0f, 0.0f});
        bool refused = pivot > 8;
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "未处理的类型:" + std::to_string(pivot)),
                  refused)
            << pivot;
    }
}

TEST_F(BrisolSdkFallbackTest, WaitToRunsAfterGameTimeAndStopsWithTheFacade) {
    BrisolSdk& sdk = BrisolSdk::Instance();
    int ran = 0;
    sdk.WaitTo(0.5f, [&] { ++ran; });
    Step(20);
    // At 60 frames a second, 20 frames are about 0.33 seconds, short of the 0.5 asked for. The
    // next 20 bring it to about 0.67, and the action has run once.
    EXPECT_EQ(ran, 0);
    Step(20);
    EXPECT_EQ(ran, 1);

    sdk.WaitTo(0.5f, [&] { ++ran; });
    // Destroying the facade's object has two effects checked below: the action still waiting never
    // runs, so the count stays at 1, and the shared instance is forgotten.
    engine::Destroy(sdk.gameObject());
    Step(60);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(BrisolSdk::HasInstance());
}

// With a stand-in bridge registered under the Android bridge's class name.
class BrisolSdkBridgeTest : public platformtest::PlatformTest {
  protected:
    // The factory registered here runs while sdk_ is being initialised, because Instance() builds
    // the facade and the facade asks for its bridge. It stores a plain pointer in bridge_ before
    // ownership passes to the caller, so that tests can look into the fake later.
    BrisolSdkBridgeTest()
        : registration_(BrisolSdk::GOOGLE_SDK_CLASS_NAME,
                        [this](bool sdkOn) -> std::unique_ptr<BridgeObject> {
                            auto bridge = std::make_unique<FakeBridge>(sdkOn);
                            bridge_ = bridge.get();
                            return bridge;
                        }),
          sdk_(BrisolSdk::Instance()) {}

    FakeBridge& bridge() { return *bridge_; }

    // The order of these three members matters, since C++ initialises them as declared. bridge_ is
    // set to null first, then the class is registered, then Instance() runs the factory that fills
    // bridge_. With bridge_ declared last, its null would overwrite the pointer just stored. It
    // does not own the bridge.
    FakeBridge* bridge_ = nullptr;
    ScopedBridgeClass registration_;
    BrisolSdk& sdk_;
};

TEST_F(BrisolSdkBridgeTest, BuildsTheBridgeAndForwardsEachService) {
    ASSERT_NE(bridge_, nullptr);
    EXPECT_EQ(sdk_.goolgeSdk(), bridge_);
    EXPECT_TRUE(bridge().sdkOn);
    // Later tests call video and inters directly to play the bridge's reports, so the facade must
    // have installed both while it was being built.
    ASSERT_TRUE(bridge().video && bridge().inters);
    EXPECT_NE(dynamic_cast<BrisolSdkPayResult*>(bridge().payResult.get()), nullptr);

    // The two flags are given opposite values so that mixing up the video and interstitial queries
    // would show.
    bridge().videoFlag = false;
    bridge().intersFlag = true;
    EXPECT_FALSE(sdk_.HasVideo());
    EXPECT_TRUE(sdk_.HasInters());
    // Null callbacks are allowed here, as only the forwarding is checked.
    sdk_.ShowVideo("oil", nullptr, nullptr);
    sdk_.ShowInters("fail", nullptr);
    sdk_.ShowBanner(BannerType::Top);
    sdk_.HideBanner();
    sdk_.Pay(600, "iap.coin2", "Coins", "A pile of coins");
    sdk_.RequestProductInfo(nullptr);
    sdk_.RequestSubscribeStates(nullptr, true);
    // The fake writes a call down as its name and arguments, so this one comparison covers the
    // order of the calls, the order of the arguments and that nothing was sent twice. The HasVideo
    // and HasInters queries above leave no entry.
    EXPECT_EQ(bridge().calls,
              (std::vector<std::string>{"ShowVideo:oil", "ShowInters:fail", "ShowBanner:1",
                                        "HideBanner", "Pay:600,iap.coin2,Coins,A pile of coins",
                                        "RequestProductInfo", "RequestSubscribeStates:new"}));
    EXPECT_EQ(sdk_.GetNetworkType(), NetworkType::_4G);
    EXPECT_EQ(sdk_.GetNetWorkCountryIso(), "BR");
}

// The first report settles a request and uses up both of its callbacks. For success followed by
// failure, the first report runs the success callback and raises the reward event, and the second
// finds nothing left, giving 1, 0 and 1.
TEST_F(BrisolSdkBridgeTest, EachVideoRequestGrantsItsResultOnce) {
    struct Case {
        const char* name;
        std::vector<bool> reports;
        int success, fail, listened;
    };
    const Case cases[] = {
        {"success twice", {true, true}, 1, 0, 1},
        {"success then failure", {true, false}, 1, 0, 1},
        {"failure then success", {false, true}, 0, 1, 0},
        {"failure twice", {false, false}, 0, 1, 0},
    };
    int listened = 0;
    // Connected once, outside the loop: connecting again in each case would count one reward
    // several times. That is why the loop resets the counter instead.
    BrisolSdk::OnVideoRewardSuccessEvent().Connect([&] { ++listened; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        listened = 0;
        Counts counts;
        sdk_.ShowVideo("unlockSong", counts.Success(), counts.Fail());
        EXPECT_EQ(counts.success + counts.fail, 0) << "waits for the bridge";
        for (bool report : c.reports) bridge().video(report);
        EXPECT_EQ(counts.success, c.success);
        EXPECT_EQ(counts.fail, c.fail);
        EXPECT_EQ(listened, c.listened);
    }
}

TEST_F(BrisolSdkBridgeTest, ANewVideoRequestStoresNewCallbacks) {
    Counts first, second;
    sdk_.ShowVideo("getNotes", first.Success(), first.Fail());
    sdk_.ShowVideo("revive", second.Success(), second.Fail());
    // The second request has replaced the callbacks of the first, which was never answered. The
    // first of these two calls runs second's failure callback and uses it up, so the other call
    // does nothing.
    sdk_.InvokeVideoFail();
    sdk_.InvokeVideoFail();
    EXPECT_EQ(first.success + first.fail, 0);
    EXPECT_EQ(second.fail, 1);

    // A callback may ask for the next video; the report that ran it does not reach the new one.
    Counts third;
    Counts chained;
    sdk_.ShowVideo(
        "oil",
        [&] {
            ++third.success;
            sdk_.ShowVideo("oil", chained.Success(), chained.Fail());
        },
        third.Fail());
    bridge().video(true);
    EXPECT_EQ(third.success, 1);
    // The facade has to empty its stored callbacks before it runs one. If it cleared them
    // afterwards, it would wipe out the request made inside the callback, and the second report
    // would find nothing.
    EXPECT_EQ(chained.success, 0);
    bridge().video(true);
    EXPECT_EQ(chained.success, 1);
}

TEST_F(BrisolSdkBridgeTest, InterstitialCloseRunsTheStoredCallbackOnlyForTheCloseCode) {
    bridge().inters(CallBackCode::IntersOnClose, "");  // nothing stored yet
    Counts closed;
    sdk_.ShowInters("win", closed.Success());
    bridge().inters(static_cast<CallBackCode>(1), "");
    // A code other than the close code must also leave the callback stored, because the close
    // report that follows still has to run it.
    EXPECT_EQ(closed.success, 0);
    bridge().inters(CallBackCode::IntersOnClose, "");
    EXPECT_EQ(closed.success, 1);
}

TEST_F(BrisolSdkBridgeTest, StoredCallbacksAreDroppedWithTheirOwner) {
    Counts video, closed;
    engine::GameObject* screen = engine().scene().CreateObject("Screen");
    // The last argument names the object that owns the callbacks. Once it is destroyed, reports
    // from the bridge must not run them, since they may refer to things that went with the screen.
    sdk_.ShowVideo("revive", video.Success(), video.Fail(), screen);
    sdk_.ShowInters("win", closed.Success(), screen);
    engine::Destroy(screen);
    engine().Step();
    bridge().video(true);
    bridge().inters(CallBackCode::IntersOnClose, "");
    EXPECT_EQ(video.success + video.fail + closed.success, 0) << "the screen that asked is gone";
}

TEST_F(BrisolSdkBridgeTest, AnalyticsEventsReachTheForwarderFlatInInsertionOrder) {
    KVItems items;
    // Adding "a" a second time replaces its value but keeps its place, so the list below starts
    // with "a", 7 and not with "b".
    items.Add("a", 1).Add("b", 2.5f).Add("c", true).Add("d", "x").Add("a", 7);
    sdk_.DoEventMultiple("Game", items, EventLevel::Level_6);
    sdk_.DoEventMultiple("UI", KVItems(), EventLevel::Level_0);
    // Without a level the event goes out as Level_0, as the expected list shows.
    sdk_.DoEventMultiple("Flat", {"k", int64_t{5}});
    sdk_.DoEventMultipleWithLevel("Flat", EventLevel::Level_3, {"k", 0.25});
    sdk_.DotEvent("Load", "time", 1.5f, EventLevel::Level_6);
    sdk_.DotEvent("Unlock", "song_name", std::string("Neon"), EventLevel::Level_0);
    sdk_.DotEvent("Shop", "buy_box_id", 2, EventLevel::Level_0);

    using V = std::vector<SdkValue>;
    const std::vector<FakeBridge::Event> expected = {
        {"Game", V{"a", 7, "b", 2.5f, "c", true, "d", "x"}, EventLevel::Level_6},
        {"UI", V{}, EventLevel::Level_0},
        {"Flat", V{"k", int64_t{5}}, EventLevel::Level_0},
        {"Flat", V{"k", 0.25}, EventLevel::Level_3},
        {"Load", V{"time", 1.5f}, EventLevel::Level_6},
        {"Unlock", V{"song_name", "Neon"}, EventLevel::Level_0},
        {"Shop", V{"buy_box_id", 2}, EventLevel::Level_0},
    };
    // The loop below indexes the recorded events by the expected count, so a mismatch has to end
    // the test here.
    ASSERT_EQ(bridge().events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bridge().events[i].name, expected[i].name);
        EXPECT_EQ(bridge().events[i].values, expected[i].values);
        EXPECT_EQ(bridge().events[i].level, expected[i].level);
    }
}

TEST_F(BrisolSdkBridgeTest, UserPropertiesGoToTheBridgeWhileEnabled) {
    sdk_.SetUserProperty(KVItems().Add("isguide", 1).Add("song_sort", "1,2,3"));
    // While switched off, a call is dropped, so only the properties sent earlier are found on the
    // bridge.
    BrisolSdk::SetUserPropertyIsEnable(false);
    sdk_.SetUserProperty(KVItems().Add("inter_type", 2));
    ASSERT_EQ(bridge().userProperties.size(), 1u);
    EXPECT_EQ(bridge().userProperties[0],
              (std::vector<SdkValue>{"isguide", 1, "song_sort", "1,2,3"}));
}

TEST_F(BrisolSdkBridgeTest, ASuccessfulPurchasePostsBuyFinished) {
    std::vector<std::string> bought;
    EventManager::AddListener<std::string>("buyFinished",
                                           [&](const std::string& id) { bought.push_back(id); });
    engine::LogCapture log;
    // A failed purchase is reported first. It must neither post the event nor leave its product id
    // in the log.
    bridge().payResult->OnPayResult(false, "iap.coin3", "");
    bridge().payResult->OnPayResult(true, "iap.coin1", "");
    EXPECT_EQ(bought, std::vector<std::string>{"iap.coin1"});
    EXPECT_TRUE(log.Contains("##brisol sdk:支付成功：iap.coin1"));
    EXPECT_FALSE(log.Contains("iap.coin3"));
}

TEST_F(BrisolSdkBridgeTest, RemoteConfigCompletesOnceWithTheAnswerOrTheTimeOut) {
    struct Case {
        const char* name;
        // The time-out is 1 second, or 60 frames at 60 a second. Frame 30 therefore beats it, and
        // frame 120 comes after the empty completion has already gone out, so that answer is
        // dropped. Running 150 frames covers both.
        int answerFrame;  // frames after the request; -1 never
        std::vector<std::string> completions;
    };
    const Case cases[] = {
        {"answer in time", 30, {"{\"isGuide\":1}"}},
        {"answer after the time-out", 120, {""}},
        {"no answer", -1, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got;
        sdk_.RequestRemoteConfig([&](const std::string& text) { got.push_back(text); }, 1.0f);
        EXPECT_TRUE(got.empty());
        for (int frame = 1; frame <= 150; ++frame) {
            Step();
            if (frame == c.answerFrame) bridge().remoteConfig("{\"isGuide\":1}");
        }
        EXPECT_EQ(got, c.completions);
    }
}

TEST_F(BrisolSdkBridgeTest, AnswersAfterTheFacadeIsGoneFindNobody) {
    Counts counts;
    sdk_.ShowVideo("revive", counts.Success(), counts.Fail());
    sdk_.ShowInters("win", counts.Success());
    // Kept alive past the facade, as a callback object of the bridge would be.
    auto video = bridge().video;
    auto inters = bridge().inters;
    engine::Destroy(sdk_.gameObject());
    Step();
    // The copied functions outlive the facade they report to, so they must notice that it is gone
    // instead of reaching into it. Both requests count into the same success field, so one check
    // covers them.
    video(true);
    inters(CallBackCode::IntersOnClose, "");
    EXPECT_EQ(counts.success, 0);
}

class BrisolSdkBadBridgeTest : public platformtest::PlatformTest {};

// It derives from the common base only, so it can be created and registered like a bridge but
// cannot be cast to either interface the facade asks for.
struct NotABridge : BridgeObject {};

TEST_F(BrisolSdkBadBridgeTest, AClassOfTheWrongKindIsAnErrorAndTheFallbacksApply) {
    struct Case {
        const char* name;
        const char* className;
        BridgeRegistry::Factory factory;
        const char* error;
    };
    auto fakeBridge = [](bool on) -> std::unique_ptr<BridgeObject> {
        return std::make_unique<FakeBridge>(on);
    };
    auto notABridge = [](bool) -> std::unique_ptr<BridgeObject> {
        return std::make_unique<NotABridge>();
    };
    // A factory that throws leads to the same error text as one of the wrong type, so the
    // exception must not escape from Instance().
    auto throwing = [](bool) -> std::unique_ptr<BridgeObject> {
        throw std::runtime_error("no activity");
    };
    const Case cases[] = {
        {"bridge is not an IGoolgeSdk", BrisolSdk::GOOGLE_SDK_CLASS_NAME, notABridge,
         "Brisol.GoogleSdkInstance 不可转为 IGoolgeSdk,请检查是否引入Brisol.GoogleSdkInstance"},
        {"bridge cannot be made", BrisolSdk::GOOGLE_SDK_CLASS_NAME, throwing,
         "Brisol.GoogleSdkInstance 不可转为 IGoolgeSdk,请检查是否引入Brisol.GoogleSdkInstance"},
        {"pay receiver is not an IOnPayResult", BrisolSdk::PAY_RESULT_CLASS_NAME, notABridge,
         "Brisol.BrisolSdkPayResult 不可转为 IOnPayResult,请检查是否引入Brisol.BrisolSdkPayResult"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The facade picks up its classes while it is built, so each case needs a restart before
        // its own registrations can take effect.
        Restart();
        ScopedBridgeClass bridge(BrisolSdk::GOOGLE_SDK_CLASS_NAME, fakeBridge);
        // Registered after the working bridge. In the first two cases it takes over the same class
        // name; in the third the working bridge stays, so the pay receiver is the only thing
        // wrong.
        ScopedBridgeClass broken(c.className, c.factory);
        engine::LogCapture log;
        BrisolSdk& sdk = BrisolSdk::Instance();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error));
        // Even when only the pay receiver fails, the facade gives up the whole bridge, and the
        // video below is granted by the fallback.
        EXPECT_EQ(sdk.goolgeSdk(), nullptr);
        Counts video;
        sdk.ShowVideo("revive", video.Success(), video.Fail());
        EXPECT_EQ(video.success, 1);
        EXPECT_FALSE(sdk.HasInters());
    }
}

}  // namespace
