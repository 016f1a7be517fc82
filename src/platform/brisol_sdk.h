#pragma once
// The platform services facade: the one entry point through which the game
// reaches adverts, purchases, analytics, user properties, remote
// configuration, toasts, device lookups and the device-kept archive. It
// forwards to the platform bridge when this build has one and otherwise gives
// each operation a fixed fallback, so the game runs without the platform.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/event_manager.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/signal.h"
#include "engine/tasks/tasks.h"
#include "platform/app_config.h"
#include "platform/cloud_archive.h"
#include "platform/kv_items.h"
#include "platform/sdk_http_client.h"
#include "platform/sdk_interfaces.h"
#include "platform/sdk_json.h"
#include "platform/sdk_types.h"

namespace tempolane {

class LocalHostCloudArchiveServer;

using ArchiveFail = std::function<void(const std::string& message)>;

class BrisolSdk : public engine::Component {
  public:
    // Class names of what the bridge registry builds.
    static constexpr const char* GOOGLE_SDK_CLASS_NAME = "Brisol.GoogleSdkInstance";
    static constexpr const char* PAY_RESULT_CLASS_NAME = "Brisol.BrisolSdkPayResult";
    static constexpr const char* GIFT_RESULT_CLASS_NAME = "Brisol.BrisolSdkGiftResult";
    static constexpr const char* kObjectName = "BrisolSdk";
    static constexpr const char* kLogPrefix = "##brisol sdk:";
    // The event name under which the analytics log records a set of user properties.
    static constexpr const char* kUserPropertiesLogName = "user_properties";
    static constexpr bool LOG_MODE = true;

    // The facade of the current game context, made on the first read on a
    // scene object of its own and initialised.
    static BrisolSdk& Instance();
    static bool HasInstance();
    // Forgets the instance; the next read makes a new one.
    static void SetInstanceNull();

    // Class-level listener lists, kept per game context.
    static engine::Signal<>& OnVideoRewardSuccessEvent();
    static engine::Signal<bool>& OnIOSPauseGameEvent();       // never raised on Android
    static engine::Signal<>& OnRecordCompleteEvent();         // never raised in this build
    static engine::Signal<>& OnCloudArchiveSyncBeginEvent();  // never raised in this build
    static engine::Signal<>& OnCloudArchiveSyncEndEvent();    // never raised in this build
    static bool UserPropertyIsEnable();
    static void SetUserPropertyIsEnable(bool enable);

    // Without a bridge, analytics events and user-property sets are written to
    // `file`, one JSON line each, instead of being dropped. An empty path stops it.
    static void SetAnalyticsLog(const std::filesystem::path& file);

    // "##brisol sdk:" + content to the engine log.
    static void Log(std::string_view content);

    // A copy is a bare facade: only Instance() builds and registers the working one.
    std::unique_ptr<engine::Component> Clone() const override;

    // Start-up: `success` is called at once.
    void InitSdk(const CallBack& success, const CallBack& fail);
    void Login(const CallBack& success, const CallBack& fail);

    // Rewarded video. Without a bridge `success` is called at once. With one,
    // the callbacks wait for the bridge's result and run at most once: the
    // first result of a request uses them up, and later ones are ignored until
    // the next ShowVideo. They belong to `owner` (the facade itself when none
    // is named) and are dropped if it is destroyed meanwhile.
    void ShowVideo(const std::string& sceneName, CallBack success, CallBack fail,
                   const engine::Object* owner = nullptr);
    bool HasVideo();
    // The bridge's result: true runs the success callback, then every
    // OnVideoRewardSuccessEvent listener; false runs the failure callback.
    void OnRewardVideoCallBack(bool success);
    // The same results, by hand.
    void InvokeVideoSuccess() { OnRewardVideoCallBack(true); }
    void InvokeVideoFail() { OnRewardVideoCallBack(false); }

    // Interstitials: never ready without a bridge. `onClose` stays stored
    // until the next ShowInters, or until `owner` (the facade itself when none
    // is named) is destroyed.
    bool HasInters();
    void ShowInters(const std::string& sceneName, CallBack onClose,
                    const engine::Object* owner = nullptr);
    void OnIntersCallBack(CallBackCode code, const std::string& data);

    void ShowBanner(BannerType bannerType);
    void ShowBanner(const std::string&) {}
    void HideBanner();

    // The outcome arrives only on success, as the bus event "buyFinished".
    void Pay(int32_t price, const std::string& productId, const std::string& productName,
             const std::string& productDesc);
    void RequestProductInfo(ProductInfoListener complete);
    void RequestSubscribeStates(SubscribeStatesListener complete, bool requestNew);

    // Analytics, fire and forget; `values` is key, value, key, value…
    void DoEventMultiple(const std::string& eventName, const KVItems& items, EventLevel level);
    void DoEventMultiple(const std::string& eventName, const std::vector<SdkValue>& values);
    void DoEventMultipleWithLevel(const std::string& eventName, EventLevel level,
                                  const std::vector<SdkValue>& values);
    void DotEvent(const std::string& eventName, const std::string& field, const std::string& value,
                  EventLevel level);
    void DotEvent(const std::string& eventName, const std::string& field, int32_t value,
                  EventLevel level);
    void DotEvent(const std::string& eventName, const std::string& field, float value,
                  EventLevel level);
    void SetUserProperty(const KVItems& items);

    // `complete` is called once: with the configuration text, or with "" at
    // once without a bridge, or at the latest `timeOut` seconds after the call.
    void RequestRemoteConfig(TextListener complete, float timeOut);

    // Shows a short message on the toast overlay and returns its number. The
    // text also goes to the log, which is all there is when no toast template exists.
    int ShowToast(const std::string& text, bool blocksRaycasts = false, float duration = 1.0f);

    // Calls `callback` after `time` seconds of game time, as a task of the facade.
    engine::TaskId WaitTo(float time, CallBack callback);

    // HTTP through the facade's own client. A network error or an error
    // status goes to `fail` with the request's error text. A time-out of 0 or
    // below means the engine's longest limit.
    void HttpGet(const std::string& url, std::function<void(const HttpGetSuccessResult&)> success,
                 HttpFail fail, const engine::HttpHeaders& header = {}, float timeOut = 0.0f);
    void HttpPost(const std::string& url, const std::string& data,
                  std::function<void(const HttpPostSuccessResult&)> success, HttpFail fail,
                  const engine::HttpHeaders& header = {}, float timeOut = 0.0f);
    // GETs GetUrl(url). `complete` runs once: with the JSON object of the
    // body, or with an empty map on an error or a body that is not one.
    void LoadCdnConfig(const std::string& url, std::function<void(const SdkJsonObject&)> complete,
                       float timeOut = 0.0f);
    // The address with a time stamp query that keeps caches from answering:
    // "?=" and the seconds, or "&=" when it already has a query.
    std::string GetUrl(const std::string& url);
    static std::string GetUrl(const std::string& url, int64_t timeStamp);
    // Whole seconds since 1970-01-01 00:00 UTC.
    int64_t TimeStampNow();
    // The time of the first of the time sources whose reply has a "Date"
    // header, tried one after the other; `fail` gets the last error when none has.
    void GetNTP(std::function<void(int64_t seconds)> success, HttpFail fail);
    // Answer at once with fixed records; no request is made.
    void GetIp(const TextListener& success, const HttpFail& fail);
    void GetArea(const std::function<void(const AreaData&)>& success, const HttpFail& fail);
    // The web sites GetNTP asks, in order; each is a setting (tests use loopback).
    static void SetTimeSources(std::vector<std::string> sources);
    static std::vector<std::string> TimeSources();

    ChannelName GetChannelName() const { return ChannelName::Unknown; }
    NetworkType GetNetworkType();
    std::string GetNetWorkCountryIso();
    std::string GetSDKUserID();
    std::string GetDeviceUniqueID();
    // Width and height in pixels.
    engine::Vec2 GetMiniGameScreenSize();
    // VERSION "." BUILD_DATE_TIME "_" channel letter "_" build-type letter.
    static std::string GetVersionCode();
    static bool IsSeaApp() { return true; }
    static int Channel() { return static_cast<int>(AppConfig::CHANNEL); }
    static bool IsDevelopment() { return false; }
    static bool IsEnable() { return AppConfig::SDK_ON; }
    static bool UseLocalHostCloudArchiveServer() { return true; }

    // The archive. A refused entry (version not above 0, content over 64512
    // UTF-16 bytes) or one that cannot be saved is logged as an error,
    // reported to `fail` and returns false.
    bool CloudArchive_SetData(const std::string& key, int64_t version, const std::string& content,
                              const ArchiveFail& fail = {});
    void CloudArchive_GetData(const std::string& key,
                              const std::function<void(const CloudArchiveGetDateResult&)>& success,
                              const ArchiveFail& fail = {});
    void CloudArchive_GetKeys(const std::function<void(const CloudArchiveGetKeysResult&)>& success,
                              const ArchiveFail& fail = {});
    bool CloudArchive_UploadSync();

    // Inert in this build; queries give fixed answers.
    bool HasBigNative() const { return false; }
    void ShowBigNative() {}
    void HideBigNative() {}
    void ShowFloatIconAd() {}
    void HideFloatIcon() {}
    void ShowCustomAd() {}
    void HideCustomAd() {}
    // Pivot codes run from 0 to 8; a code above 8 is logged as an error.
    void ShowCustomAdPos(int pivot, engine::Vec2 position);
    void HideCustomAdPos() {}
    bool HasExit() const { return false; }
    void Exit() {}
    bool HasGameCounsel() const { return false; }
    void OpenReview() {}
    int GetDeviceType() const { return 0; }
    bool CanRecord() const { return false; }
    bool StartRecord() { return false; }
    bool StopRecord() { return true; }
    float GetRecordDuration() const { return 0.0f; }
    bool CanShareRecord() const { return false; }
    void ShareRecord(const CallBack&, const CallBack&) {}
    void ClearRecord() {}
    // Calls `fail`: there is no customer service here.
    void OpenCustomerService(const CallBack& success, const CallBack& fail);
    bool HasCustomerService() const { return false; }
    bool IsSupportShortcut() const { return false; }
    // Calls `success` only while the platform switch is off.
    void CreateShortcut(const CallBack& success, const CallBack& fail);
    void Gift(const std::string&) {}
    bool CanGift() const { return false; }
    void ShareApp() {}
    void ShareApp(const CallBack&, const CallBack&) {}
    void SetShareStyle(const std::string&, const std::string&) {}
    void PlayMiniGameBgm(const std::string& address);
    void StopMiniGameBgm();
    void UmaTrackEvent(const std::string&) {}
    void UmaTrackEvent(const std::string&, const KVItems&) {}
    bool HasMoreGame() const { return false; }
    void OpenMoreGame() {}

    // The bridge, or null when this build has none.
    IGoolgeSdk* goolgeSdk() const { return goolgeSdk_.get(); }

  private:
    void Init();
    void BuildGoogleBridge();
    void SendEvent(const std::string& eventName, const std::vector<SdkValue>& values,
                   EventLevel level);
    template <class T>
    void SendDotEvent(const std::string& eventName, const std::string& field, const T& value,
                      EventLevel level);
    LocalHostCloudArchiveServer* ArchiveServer(const ArchiveFail& fail);
    struct TimeQuery;
    void AskTimeSource(std::shared_ptr<TimeQuery> query);

    static std::mutex instanceLock_;

    engine::OwnedCallback videoSuccess_;
    engine::OwnedCallback videoFail_;
    bool videoPending_ = false;
    engine::OwnedCallback intersClose_;
    std::shared_ptr<IGoolgeSdk> goolgeSdk_;
    std::shared_ptr<IOnPayResult> payResult_;
    std::optional<ShuShu> shuShu_;
    engine::Ref<LocalHostCloudArchiveServer> localHostCloudArchiveServer_;
    int toastInstanceId_ = 0;
    bool hasCacheIp_ = false;
    std::string ip_;
};

}  // namespace tempolane
