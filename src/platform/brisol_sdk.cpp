/*
 * Gives the game one object for platform services and sends each request either to the platform
 * bridge or to a local fallback. Instance makes and registers the component; Init then starts the
 * archive server and, with the switch on, builds the bridge. The service methods test goolgeSdk_
 * or shuShu_ to choose their path. Results come back through the two callbacks handed to
 * InitializeSdk, which run what the matching Show call stored. The signals, the user-property
 * switch and the analytics log live in the game context, so they outlast a facade that is replaced
 * within it.
 */
#include "platform/brisol_sdk.h"

#include "core/game_context.h"
#include "engine/device/device.h"
#include "engine/scene/scene.h"
#include "engine/tasks/tasks.h"
#include "engine/log/log.h"
#include "platform/action_handler.h"
#include "platform/analytics_message.h"
#include "platform/bridge_registry.h"
#include "platform/local_host_cloud_archive_server.h"
#include "platform/toast/brisol_sdk_toast.h"

namespace tempolane {
namespace {

constexpr float kArchiveSyncInterval = 30.0f;

// What the facade keeps at class level, held by the game context so that
// every context starts clean.
struct BrisolSdkShared {
    engine::Signal<> onVideoRewardSuccess;
    engine::Signal<bool> onIOSPauseGame;
    engine::Signal<> onRecordComplete;
    engine::Signal<> onCloudArchiveSyncBegin;
    engine::Signal<> onCloudArchiveSyncEnd;
    bool userPropertyIsEnable = true;
    AnalyticsLog analyticsLog;
};

// Looks the record up anew on each call, so after a change of game context the static accessors
// reach the new context's signals and log. A reference kept from before would not follow.
BrisolSdkShared& Shared() {
    return GameContext::Current().Get<BrisolSdkShared>();
}

// Drops the message when no log file is open, so the senders need no check of their own.
void WriteAnalytics(const engine::Json& message) {
    auto& log = Shared().analyticsLog;
    if (log.isOpen()) log.Write(message);
}

// Makes the named class and views it as I; the class name and interface name
// go into the error when it is missing or does not implement I.
template <class I>
std::shared_ptr<I> MakeAs(const std::string& className, const std::string& interfaceName,
                          bool sdkOn) {
    // A null from Create casts to null as well, so a missing class and a class of the wrong type
    // end in the same error below.
    std::shared_ptr<BridgeObject> made = BridgeRegistry::Create(className, sdkOn);
    I* typed = dynamic_cast<I*>(made.get());
    if (!typed) {
        // The text says that the class cannot be converted to the interface and asks to check that
        // the class is included.
        engine::Log::Error(className + " 不可转为 " + interfaceName + ",请检查是否引入" +
                           className);
        return nullptr;
    }
    return std::shared_ptr<I>(std::move(made), typed);
}

}  // namespace

std::mutex BrisolSdk::instanceLock_;

BrisolSdk& BrisolSdk::Instance() {
    BrisolSdk* made = nullptr;
    {
        std::lock_guard lock(instanceLock_);
        auto& context = GameContext::Current();
        // A nested call made while Init builds the bridge also leaves here. Until goolgeSdk_ is
        // set, it gets a facade that still answers with its fallbacks.
        if (auto* sdk = context.Registered<BrisolSdk>()) return *sdk;
        engine::Scene& scene = context.scene();
        engine::GameObject* object = scene.CreateObject(kObjectName);
        scene.KeepAcrossLoads(object);
        made = object->AddComponent<BrisolSdk>();
        // Registration comes before Init so that a nested Instance call finds this object instead
        // of making another. std::mutex is not recursive, so running Init inside this block would
        // deadlock on such a call.
        context.Register(made);
    }
    // Outside the lock: a bridge being built may read Instance again, and
    // then finds this facade.
    made->Init();
    return *made;
}

// Asks without creating anything, unlike Instance.
bool BrisolSdk::HasInstance() {
    return GameContext::Exists() && GameContext::Current().Registered<BrisolSdk>() != nullptr;
}

// Clears only the registration; the component and its scene object are not destroyed here. It
// takes the same lock as Instance, so it cannot fall between that method's look-up and its
// registration.
void BrisolSdk::SetInstanceNull() {
    std::lock_guard lock(instanceLock_);
    if (GameContext::Exists()) GameContext::Current().Register<BrisolSdk>(nullptr);
}

engine::Signal<>& BrisolSdk::OnVideoRewardSuccessEvent() {
    return Shared().onVideoRewardSuccess;
}
engine::Signal<bool>& BrisolSdk::OnIOSPauseGameEvent() {
    return Shared().onIOSPauseGame;
}
engine::Signal<>& BrisolSdk::OnRecordCompleteEvent() {
    return Shared().onRecordComplete;
}
engine::Signal<>& BrisolSdk::OnCloudArchiveSyncBeginEvent() {
    return Shared().onCloudArchiveSyncBegin;
}
engine::Signal<>& BrisolSdk::OnCloudArchiveSyncEndEvent() {
    return Shared().onCloudArchiveSyncEnd;
}
bool BrisolSdk::UserPropertyIsEnable() {
    return Shared().userPropertyIsEnable;
}
void BrisolSdk::SetUserPropertyIsEnable(bool enable) {
    Shared().userPropertyIsEnable = enable;
}

void BrisolSdk::SetAnalyticsLog(const std::filesystem::path& file) {
    Shared().analyticsLog.Open(file);
}

void BrisolSdk::Log(std::string_view content) {
    if (LOG_MODE) engine::Log::Info(std::string(kLogPrefix) + std::string(content));
}

// Nothing is carried over: the new component has no bridge, no waiting callbacks and no archive
// server, so its archive calls report the server as gone.
std::unique_ptr<engine::Component> BrisolSdk::Clone() const {
    return std::make_unique<BrisolSdk>();
}

// The archive server is set up before the switch is tested, so the archive also works with the
// platform off. A server that already exists is reused, and StartServer is called on it again.
void BrisolSdk::Init() {
    auto* server = LocalHostCloudArchiveServer::Instance();
    if (!server) {
        engine::GameObject* object = scene().CreateObject(LocalHostCloudArchiveServer::kObjectName);
        scene().KeepAcrossLoads(object);
        server = object->AddComponent<LocalHostCloudArchiveServer>();
    }
    server->StartServer(kArchiveSyncInterval);
    localHostCloudArchiveServer_ = server;
    if (!AppConfig::SDK_ON) return;
    BuildGoogleBridge();
}

// Makes both objects before storing either. If one fails, goolgeSdk_ and payResult_ both stay null
// and the facade goes on with its fallbacks, never with a half-built bridge.
void BrisolSdk::BuildGoogleBridge() {
    // Asked first so that a build without a bridge leaves a plain log line; MakeAs would report
    // the missing class as an error.
    if (!BridgeRegistry::Has(GOOGLE_SDK_CLASS_NAME)) {
        Log("no platform bridge in this build; every service gives its fallback");
        return;
    }
    auto bridge = MakeAs<IGoolgeSdk>(GOOGLE_SDK_CLASS_NAME, "IGoolgeSdk", AppConfig::SDK_ON);
    if (!bridge) return;
    auto payResult = MakeAs<IOnPayResult>(PAY_RESULT_CLASS_NAME, "IOnPayResult", AppConfig::SDK_ON);
    if (!payResult) return;
    // Stored before InitializeSdk, so code that runs during that call already finds the bridge
    // through this facade.
    goolgeSdk_ = std::move(bridge);
    payResult_ = std::move(payResult);
    // The bridge's answers may come after the facade is gone; they then find nobody.
    engine::Ref<BrisolSdk> self(this);
    goolgeSdk_->InitializeSdk(
        [self](bool success) {
            if (auto* sdk = self.get()) sdk->OnRewardVideoCallBack(success);
        },
        payResult_,
        [self](CallBackCode code, const std::string& data) {
            if (auto* sdk = self.get()) sdk->OnIntersCallBack(code, data);
        });
    // Filled last: events sent while InitializeSdk is still running go to the analytics log,
    // because SendEvent and SendDotEvent find shuShu_ empty.
    shuShu_ = ShuShu{goolgeSdk_};
}

void BrisolSdk::InitSdk(const CallBack& success, const CallBack&) {
    if (success) success();
}

void BrisolSdk::Login(const CallBack& success, const CallBack&) {
    if (success) success();
}

void BrisolSdk::ShowVideo(const std::string& sceneName, CallBack success, CallBack fail,
                          const engine::Object* owner) {
    // This path runs only the caller's callback. OnVideoRewardSuccessEvent is raised in
    // OnRewardVideoCallBack alone, so its listeners hear nothing without a bridge.
    if (!goolgeSdk_) {
        if (success) success();
        return;
    }
    if (!owner) owner = this;
    // Replaces the callbacks of a request that is still waiting; the next result then goes to the
    // newer request.
    videoSuccess_ = engine::OwnedCallback(owner, std::move(success));
    videoFail_ = engine::OwnedCallback(owner, std::move(fail));
    // Set before the bridge is called, since a result reported from inside that call would
    // otherwise be ignored as unrequested.
    videoPending_ = true;
    goolgeSdk_->ShowVideo(sceneName);
}

// Answers true without a bridge because ShowVideo then succeeds at once; HasInters answers false
// because ShowInters then does nothing.
bool BrisolSdk::HasVideo() {
    return goolgeSdk_ ? goolgeSdk_->GetVideoFlag() : true;
}

// Results given by hand take this path too, so they also need a waiting ShowVideo. After one
// ShowVideo, a report of true runs the success callback and clears the flag; a following false is
// only logged.
void BrisolSdk::OnRewardVideoCallBack(bool success) {
    if (!videoPending_) {
        Log(std::string("rewarded video result (") + (success ? "true" : "false") +
            ") with no request waiting; ignored");
        return;
    }
    // Taken out before they run: a second report for this request, or a new
    // ShowVideo from inside a callback, must not see them.
    videoPending_ = false;
    engine::OwnedCallback onSuccess = std::exchange(videoSuccess_, {});
    engine::OwnedCallback onFail = std::exchange(videoFail_, {});
    if (success) {
        onSuccess();
        // Raised after the request's own callback, and even when that callback was dropped with
        // its owner.
        OnVideoRewardSuccessEvent().Invoke();
    } else {
        onFail();
    }
}

bool BrisolSdk::HasInters() {
    return goolgeSdk_ ? goolgeSdk_->GetIntersFlag() : false;
}

void BrisolSdk::ShowInters(const std::string& sceneName, CallBack onClose,
                           const engine::Object* owner) {
    // Without a bridge `onClose` is neither stored nor called, so the game must not wait for it
    // before going on.
    if (!goolgeSdk_) return;
    intersClose_ = engine::OwnedCallback(owner ? owner : this, std::move(onClose));
    goolgeSdk_->ShowInters(sceneName);
}

// Codes other than IntersOnClose are ignored. The stored callback is copied, not taken out, so a
// second close report runs it again, unlike the video callbacks. The copy also keeps the running
// function alive if it calls ShowInters, which overwrites intersClose_.
void BrisolSdk::OnIntersCallBack(CallBackCode code, const std::string&) {
    if (code != CallBackCode::IntersOnClose) return;
    engine::OwnedCallback onClose = intersClose_;  // it may show the next interstitial meanwhile
    onClose();
}

void BrisolSdk::ShowBanner(BannerType bannerType) {
    if (goolgeSdk_) goolgeSdk_->ShowBanner(bannerType);
}

void BrisolSdk::HideBanner() {
    if (goolgeSdk_) goolgeSdk_->HideBanner();
}

void BrisolSdk::Pay(int32_t price, const std::string& productId, const std::string& productName,
                    const std::string& productDesc) {
    if (goolgeSdk_) goolgeSdk_->Pay(price, productId, productName, productDesc);
}

// Without a bridge the listener is dropped and never called; RequestSubscribeStates does the same.
void BrisolSdk::RequestProductInfo(ProductInfoListener complete) {
    if (AppConfig::SDK_ON && goolgeSdk_) goolgeSdk_->RequestProductInfo(std::move(complete));
}

void BrisolSdk::RequestSubscribeStates(SubscribeStatesListener complete, bool requestNew) {
    if (AppConfig::SDK_ON && goolgeSdk_)
        goolgeSdk_->RequestSubscribeStates(std::move(complete), requestNew);
}

void BrisolSdk::DoEventMultiple(const std::string& eventName, const KVItems& items,
                                EventLevel level) {
    SendEvent(eventName, items.Flatten(), level);
}

void BrisolSdk::DoEventMultiple(const std::string& eventName, const std::vector<SdkValue>& values) {
    SendEvent(eventName, values, EventLevel::Level_0);
}

void BrisolSdk::DoEventMultipleWithLevel(const std::string& eventName, EventLevel level,
                                         const std::vector<SdkValue>& values) {
    SendEvent(eventName, values, level);
}

// An event has one destination, the bridge or the analytics log, never both. The platform switch
// is not tested here, so events can reach an open log even with the platform off.
void BrisolSdk::SendEvent(const std::string& eventName, const std::vector<SdkValue>& values,
                          EventLevel level) {
    if (shuShu_ && shuShu_->Caller) {
        shuShu_->Caller->ShuShuDotEvent(eventName, values, level);
        return;
    }
    WriteAnalytics(AnalyticsMessage(eventName, EventData(values), level));
}

// A template so that each DotEvent overload hands its value on in its own type: an int32_t stays a
// number and is not turned into text first. It can be defined here because its callers are all in
// this file.
template <class T>
void BrisolSdk::SendDotEvent(const std::string& eventName, const std::string& field, const T& value,
                             EventLevel level) {
    if (shuShu_ && shuShu_->Caller) {
        shuShu_->Caller->ShuShuDotEvent(eventName, field, value, level);
        return;
    }
    WriteAnalytics(AnalyticsMessage(eventName, EventData({field, value}), level));
}

void BrisolSdk::DotEvent(const std::string& eventName, const std::string& field,
                         const std::string& value, EventLevel level) {
    SendDotEvent(eventName, field, value, level);
}

void BrisolSdk::DotEvent(const std::string& eventName, const std::string& field, int32_t value,
                         EventLevel level) {
    SendDotEvent(eventName, field, value, level);
}

void BrisolSdk::DotEvent(const std::string& eventName, const std::string& field, float value,
                         EventLevel level) {
    SendDotEvent(eventName, field, value, level);
}

void BrisolSdk::SetUserProperty(const KVItems& items) {
    // With either switch off the set is dropped entirely and not even written to the analytics
    // log, unlike events.
    if (!AppConfig::SDK_ON || !UserPropertyIsEnable()) return;
    std::vector<SdkValue> flat = items.Flatten();
    if (goolgeSdk_) {
        goolgeSdk_->SetUserProperty(flat);
        return;
    }
    // The analytics log records a set of user properties as a line named
    // "user_properties" at level 0, in the shape of an event. Like the native
    // library, it sends nothing for an empty set.
    if (flat.empty()) return;
    WriteAnalytics(
        AnalyticsMessage(kUserPropertiesLogName, UserPropertyData(flat), EventLevel::Level_0));
}

void BrisolSdk::RequestRemoteConfig(TextListener complete, float timeOut) {
    if (!AppConfig::SDK_ON || !goolgeSdk_) {
        if (complete) complete("");
        return;
    }
    // The answer and the time-out race; whichever comes first completes.
    auto handler = std::make_shared<ActionHandler<std::string>>();
    // Both lambdas share the handler, so it lives on until the later of them is released. Complete
    // is set before the request starts, in case the bridge answers within the call.
    handler->Complete = std::move(complete);
    goolgeSdk_->RequestRemoteConfig(
        [handler](const std::string& text) { handler->Invoke(text, true); });
    WaitTo(timeOut, [handler] { handler->Invoke("", true); });
}

// With an overlay the number comes from the toast itself. Without one it comes from the facade's
// own counter, which is raised before use, so the first toast is 1.
int BrisolSdk::ShowToast(const std::string& text, bool blocksRaycasts, float duration) {
    Log("toast: " + text);
    BrisolSdkToast* toast = BrisolSdkToast::GetToast(scene());
    // Without an overlay the toasts are still counted; their text is in the log.
    if (!toast) return ++toastInstanceId_;
    return toast->Show(text, blocksRaycasts, duration);
}

// An empty callback is accepted: the task is still scheduled and its id returned, and it does
// nothing when due.
engine::TaskId BrisolSdk::WaitTo(float time, CallBack callback) {
    return scene().Get<engine::TaskScheduler>()->After(this, time, [callback = std::move(callback)] {
        if (callback) callback();
    });
}

NetworkType BrisolSdk::GetNetworkType() {
    if (goolgeSdk_) return goolgeSdk_->GetNetworkType();
    // No reachability probe exists on this platform yet, so the device counts
    // as reachable and the kind of network is unknown.
    constexpr bool reachable = true;
    return reachable ? NetworkType::UnKnown : NetworkType::NO;
}

std::string BrisolSdk::GetNetWorkCountryIso() {
    return goolgeSdk_ ? goolgeSdk_->GetNetworkCountryIso() : std::string();
}

// Gives the same id as GetDeviceUniqueID, but an empty text while the platform switch is off. It
// does not depend on the bridge.
std::string BrisolSdk::GetSDKUserID() {
    return AppConfig::SDK_ON ? scene().Get<engine::Device>()->uniqueId() : std::string();
}

std::string BrisolSdk::GetDeviceUniqueID() {
    return scene().Get<engine::Device>()->uniqueId();
}

engine::Vec2 BrisolSdk::GetMiniGameScreenSize() {
    return scene().Get<engine::Device>()->screenSize();
}

// Starting from a std::string makes each + a concatenation. For example, version 1.2, build time
// 2401, channel A and type R would give "1.2.2401_A_R".
std::string BrisolSdk::GetVersionCode() {
    return std::string(AppConfig::VERSION) + "." + AppConfig::BUILD_DATE_TIME + "_" +
           AppConfig::CHANNEL_CODE + "_" + AppConfig::BUILD_TYPE_CODE;
}

// Reports a lost server to the log and to `fail` itself, so callers that get null just return;
// reporting again would call `fail` twice.
LocalHostCloudArchiveServer* BrisolSdk::ArchiveServer(const ArchiveFail& fail) {
    if (auto* server = localHostCloudArchiveServer_.get()) return server;
    std::string message = "cloud archive: the archive server is gone";
    engine::Log::Warning(message);
    if (fail) fail(message);
    return nullptr;
}

bool BrisolSdk::CloudArchive_SetData(const std::string& key, int64_t version,
                                     const std::string& content, const ArchiveFail& fail) {
    auto* server = ArchiveServer(fail);
    if (!server) return false;
    // SetData returns the reason for a refusal, so a filled result means failure and an empty one
    // means the entry was accepted.
    if (auto refused = server->SetData(key, version, content)) {
        if (fail) fail(*refused);
        return false;
    }
    return true;
}

void BrisolSdk::CloudArchive_GetData(
    const std::string& key, const std::function<void(const CloudArchiveGetDateResult&)>& success,
    const ArchiveFail& fail) {
    auto* server = ArchiveServer(fail);
    // The result is delivered before this method returns. Without a `success` callback the server
    // is not asked.
    if (server && success) success(server->GetData(key));
}

void BrisolSdk::CloudArchive_GetKeys(
    const std::function<void(const CloudArchiveGetKeysResult&)>& success, const ArchiveFail& fail) {
    auto* server = ArchiveServer(fail);
    if (server && success) success(server->GetKeys());
}

bool BrisolSdk::CloudArchive_UploadSync() {
    // There is no callback to pass, so a lost server shows only as the logged warning and a false
    // result.
    auto* server = ArchiveServer({});
    return server && server->UploadSync();
}

void BrisolSdk::ShowCustomAdPos(int pivot, engine::Vec2) {
    // Only the range is checked and nothing is shown: 8 passes quietly, 9 logs the error, whose
    // text means "unhandled type".
    if (pivot > 8) engine::Log::Error("未处理的类型:" + std::to_string(pivot));
}

void BrisolSdk::OpenCustomerService(const CallBack&, const CallBack& fail) {
    if (fail) fail();
}

void BrisolSdk::CreateShortcut(const CallBack& success, const CallBack&) {
    if (!AppConfig::SDK_ON && success) success();
}

void BrisolSdk::PlayMiniGameBgm(const std::string& address) {
    Log("PlayMiniGameBgm " + address);
}

void BrisolSdk::StopMiniGameBgm() {
    Log("StopMiniGameBgm");
}

}  // namespace tempolane
