#pragma once
// What a platform bridge can do, one small interface per capability, and the
// records that travel through them. IGoolgeSdk gathers every capability the
// Android bridge implements. Classes that the bridge registry makes by name
// derive from BridgeObject, so the facade can check by cast what a made
// object implements.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kv_items.h"
#include "platform/sdk_types.h"

namespace tempolane {

class BridgeObject {
  public:
    virtual ~BridgeObject() = default;
};

// One store product as the native library describes it.
enum class ProductInfoType { InApp = 1, Subscribe = 2 };

struct ProductInfo {
    std::string id;
    std::string name;
    std::string desc;
    std::string price;
    std::string priceCurrencyCode;
    int type = static_cast<int>(ProductInfoType::InApp);
};

struct SubscribeState {
    std::string productId;
    int64_t expireTime = 0;  // milliseconds since 1970-01-01 00:00 UTC
    bool expireVaild = false;

    // The expiry in local time.
    std::tm GetExpireDateTime() const;
};

using VideoResultListener = std::function<void(bool success)>;
using IntersListener = std::function<void(CallBackCode code, const std::string& data)>;
using TextListener = std::function<void(const std::string& text)>;
using ProductInfoListener =
    std::function<void(bool success, const std::vector<ProductInfo>& infos)>;
using SubscribeStatesListener =
    std::function<void(bool success, const std::vector<SubscribeState>& states)>;

class IBannerAd {
  public:
    virtual ~IBannerAd() = default;
    virtual void ShowBanner(BannerType bannerType) = 0;
    virtual void HideBanner() = 0;
};

class IIntersAd {
  public:
    virtual ~IIntersAd() = default;
    virtual bool GetIntersFlag() = 0;
    virtual void ShowInters() = 0;
    virtual void ShowInters(const std::string& sceneName) = 0;
};

class IVideoAd {
  public:
    virtual ~IVideoAd() = default;
    virtual void ShowVideo(const std::string& sceneName) = 0;
    virtual void ShowVideo() = 0;
    virtual bool GetVideoFlag() = 0;
};

class IExit {
  public:
    virtual ~IExit() = default;
    virtual void Exit() = 0;
    virtual bool IsSupportExit() = 0;
};

class IShuShuDotEventCaller {
  public:
    virtual ~IShuShuDotEventCaller() = default;
    virtual void ShuShuDotEvent(const std::string& eventName, const std::string& data,
                                const std::string& value, EventLevel level) = 0;
    virtual void ShuShuDotEvent(const std::string& eventName, const std::string& data,
                                int32_t value, EventLevel level) = 0;
    virtual void ShuShuDotEvent(const std::string& eventName, const std::string& data, float value,
                                EventLevel level) = 0;
    // `values` is key, value, key, value…
    virtual void ShuShuDotEvent(const std::string& eventName, const std::vector<SdkValue>& values,
                                EventLevel level) = 0;
};

template <class A, class B, class C>
class IInitializeSdk {
  public:
    virtual ~IInitializeSdk() = default;
    virtual void InitializeSdk(A a, B b, C c) = 0;
};

class IPay {
  public:
    virtual ~IPay() = default;
    virtual void Pay(int32_t price, const std::string& productId, const std::string& productName,
                     const std::string& productDesc) = 0;
};

class IRequestProductInfo {
  public:
    virtual ~IRequestProductInfo() = default;
    virtual void RequestProductInfo(ProductInfoListener complete) = 0;
};

class IRequestSubscribeStates {
  public:
    virtual ~IRequestSubscribeStates() = default;
    virtual void RequestSubscribeStates(SubscribeStatesListener complete, bool requestNew) = 0;
};

class ISetUserProperty {
  public:
    virtual ~ISetUserProperty() = default;
    // `data` is key, value, key, value…
    virtual void SetUserProperty(const std::vector<SdkValue>& data) = 0;
};

class IRequestRemoteConfig {
  public:
    virtual ~IRequestRemoteConfig() = default;
    virtual void RequestRemoteConfig(TextListener callback) = 0;
};

class IGetNetworkCountryIso {
  public:
    virtual ~IGetNetworkCountryIso() = default;
    virtual std::string GetNetworkCountryIso() = 0;
};

class IGetNetworkType {
  public:
    virtual ~IGetNetworkType() = default;
    virtual NetworkType GetNetworkType() = 0;
};

// Receives the store's answer to a purchase.
class IOnPayResult : public virtual BridgeObject {
  public:
    virtual void OnPayResult(bool success, const std::string& productId,
                             const std::string& orderId) = 0;
};

class IOnGiftResult : public virtual BridgeObject {
  public:
    virtual void OnGiftResult(bool success, int count, const std::string& productName) = 0;
};

// The Android bridge: every capability above.
class IGoolgeSdk
    : public virtual BridgeObject,
      public IBannerAd,
      public IIntersAd,
      public IVideoAd,
      public IExit,
      public IShuShuDotEventCaller,
      public IInitializeSdk<VideoResultListener, std::shared_ptr<IOnPayResult>, IntersListener>,
      public IPay,
      public IRequestProductInfo,
      public IRequestSubscribeStates,
      public ISetUserProperty,
      public IRequestRemoteConfig,
      public IGetNetworkCountryIso,
      public IGetNetworkType {};

// The analytics forwarder: the bridge seen as an event caller.
struct ShuShu {
    std::shared_ptr<IShuShuDotEventCaller> Caller;
};

}  // namespace tempolane
