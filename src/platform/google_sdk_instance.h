#pragma once
// The Android bridge: every capability of the facade, served by the native
// platform library in the host activity. Requests are host methods called by
// name; the library answers through engine messages to "BRISOL_SDK_CALLBACK".
// There are no request numbers, so a reply goes to the latest pending request
// of its kind.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "platform/android_sdk.h"
#include "platform/report_data_creator.h"
#include "platform/sdk_interfaces.h"

namespace tempolane {

class GoogleSdkInstance : public AndroidSdk, public IGoolgeSdk {
  public:
    // Replies from outside the game larger than this are dropped with a log line.
    static constexpr size_t kMaxReplyJsonBytes = size_t{256} << 10;

    explicit GoogleSdkInstance(bool isEnable) : AndroidSdk(isEnable) {}

    void ShowBanner(BannerType bannerType) override;
    void HideBanner() override;
    bool GetIntersFlag() override;
    void ShowInters() override;
    void ShowInters(const std::string& sceneName) override;
    void ShowVideo(const std::string& sceneName) override;
    void ShowVideo() override;
    bool GetVideoFlag() override;
    void Exit() override;
    bool IsSupportExit() override;
    void ShuShuDotEvent(const std::string& eventName, const std::string& data,
                        const std::string& value, EventLevel level) override;
    void ShuShuDotEvent(const std::string& eventName, const std::string& data, float value,
                        EventLevel level) override;
    void ShuShuDotEvent(const std::string& eventName, const std::string& data, int32_t value,
                        EventLevel level) override;
    void ShuShuDotEvent(const std::string& eventName, const std::vector<SdkValue>& values,
                        EventLevel level) override;
    void InitializeSdk(VideoResultListener videoCallback, std::shared_ptr<IOnPayResult> payResult,
                       IntersListener intersCallBack) override;
    // Sends only the product id and name; the reply is taken once, for a
    // product that a Pay is waiting on.
    void Pay(int32_t price, const std::string& productId, const std::string& productName,
             const std::string& productDesc) override;
    void RequestProductInfo(ProductInfoListener complete) override;
    void RequestSubscribeStates(SubscribeStatesListener complete, bool requestNew) override;
    // Nothing is sent for an empty or odd-length array.
    void SetUserProperty(const std::vector<SdkValue>& data) override;
    void RequestRemoteConfig(TextListener callback) override;
    std::string GetNetworkCountryIso() override;
    NetworkType GetNetworkType() override;

    void ReportAnalytics(const std::string& message);

    // The replies, as the callback object hands them over.
    void OnVideoCallBack(const std::string& text);
    void OnPayResult(bool success, const std::string& productId, const std::string& orderId);
    void OnRequestProductInfo(bool success);
    void OnRequestSubscribeStates(bool success);
    // Text that is not a JSON object, is over kMaxReplyJsonBytes or nested too
    // deep reaches the listener as "", with a log line saying why.
    void OnRequestRemoteConfigCallBack(const std::string& text);
    void OnIntersCallBack(CallBackCode code, const std::string& data);

  private:
    template <class T>
    void SendDotEvent(const std::string& eventName, const std::string& data, const T& value,
                      EventLevel level);

    ReportDataCreator _reportDataCreator;
    VideoResultListener _videoCallBack;
    bool _hasCacheProductInfos = false;
    std::vector<ProductInfo> _cacheProductInfos;
    std::vector<ProductInfoListener> _requestProductInfoCallBack;
    bool _hasCacheSubscribeStates = false;
    std::vector<SubscribeState> _cacheSubscribeStates;
    std::vector<SubscribeStatesListener> _requestSubscribeStatesCallBack;
    std::function<void(bool, const std::string&, const std::string&)> _onPayResultCallBack;
    TextListener _onRequestRemoteConfig;
    IntersListener _intersCallBack;
    // Product ids of the purchases started and not yet answered.
    std::vector<std::string> pendingPays_;
    // The callback object's listeners hold this, so they find nothing once the bridge is gone.
    engine::Lifetime lifetime_;
};

}  // namespace tempolane
