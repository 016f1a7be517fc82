/*
 * Sends each request to the host by method name and matches the replies, which come back later
 * through GoogleSdkCallBack, to the listeners waiting for them. InitializeSdk connects the two, so
 * it must run before a reply can arrive. For products and subscriptions the reply is only a
 * success flag; the data is then fetched with a second, returning host call, parsed and cached.
 * Purchases are tracked by product id, so a result is passed on only while a Pay for that product
 * is open.
 */
#include "platform/google_sdk_instance.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "core/game_context.h"
#include "engine/json/fields.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "platform/analytics_message.h"
#include "platform/brisol_sdk.h"
#include "platform/google_sdk_callback.h"
#include "platform/sdk_json.h"

namespace tempolane {
namespace {

// Listeners are taken out before they run, so one that asks again starts a new list.
template <class L, class... A>
void RunAll(std::vector<L>& pending, const A&... args) {
    std::vector<L> listeners = std::exchange(pending, {});
    for (const L& listener : listeners)
        if (listener) listener(args...);
}

// Text that a host query answered, read as JSON within the reply caps.
std::optional<engine::Json> ReadReplyJson(const std::string& text, const std::string& what) {
    // Checked before parsing, so an oversized text costs no parse; exactly 262144 bytes still
    // passes.
    if (text.size() > GoogleSdkInstance::kMaxReplyJsonBytes) {
        engine::Log::Warning(what + ": " + std::to_string(text.size()) + " bytes, over the cap of " +
                             std::to_string(GoogleSdkInstance::kMaxReplyJsonBytes) + "; dropped");
        return std::nullopt;
    }
    return engine::ParseJson(text, what);
}

}  // namespace

void GoogleSdkInstance::ShowBanner(BannerType bannerType) {
    // The placement travels as text: "1" for Bottom and "0" for any other value.
    Call("ShowBanner", std::string(bannerType == BannerType::Bottom ? "1" : "0"));
}

void GoogleSdkInstance::HideBanner() {
    Call("HideBanner");
}

bool GoogleSdkInstance::GetIntersFlag() {
    // The flag comes back as the return value of the call itself, with no callback message
    // involved.
    return CallReturn<bool>("getIntersFlag");
}

void GoogleSdkInstance::ShowInters() {
    Call("ShowInters");
}

void GoogleSdkInstance::ShowInters(const std::string& sceneName) {
    // Both overloads use one host method name, here with a text argument and above with none.
    Call("ShowInters", sceneName);
}

void GoogleSdkInstance::ShowVideo(const std::string& sceneName) {
    Call("showVideo", sceneName);
}

void GoogleSdkInstance::ShowVideo() {
    Call("showVideo");
}

bool GoogleSdkInstance::GetVideoFlag() {
    return CallReturn<bool>("getVideoFlag");
}

void GoogleSdkInstance::Exit() {
    Call("Exit");
}

bool GoogleSdkInstance::IsSupportExit() {
    return CallReturn<bool>("isSupportExit");
}

// The single-value overloads meet here: `data` is the key and `value` its value, so together they
// form a two-element key, value array. T keeps the caller's type, so an int32_t is not turned into
// text or a float on the way.
template <class T>
void GoogleSdkInstance::SendDotEvent(const std::string& eventName, const std::string& data,
                                     const T& value, EventLevel level) {
    ReportAnalytics(_reportDataCreator.Create(eventName, {data, value}, level));
}

void GoogleSdkInstance::ShuShuDotEvent(const std::string& eventName, const std::string& data,
                                       const std::string& value, EventLevel level) {
    SendDotEvent(eventName, data, value, level);
}

void GoogleSdkInstance::ShuShuDotEvent(const std::string& eventName, const std::string& data,
                                       float value, EventLevel level) {
    SendDotEvent(eventName, data, value, level);
}

void GoogleSdkInstance::ShuShuDotEvent(const std::string& eventName, const std::string& data,
                                       int32_t value, EventLevel level) {
    SendDotEvent(eventName, data, value, level);
}

void GoogleSdkInstance::ShuShuDotEvent(const std::string& eventName,
                                       const std::vector<SdkValue>& values, EventLevel level) {
    ReportAnalytics(_reportDataCreator.Create(eventName, values, level));
}

void GoogleSdkInstance::ReportAnalytics(const std::string& message) {
    Call("reportAnalytics", message);
}

void GoogleSdkInstance::InitializeSdk(VideoResultListener videoCallback,
                                      std::shared_ptr<IOnPayResult> payResult,
                                      IntersListener intersCallBack) {
    _videoCallBack = std::move(videoCallback);
    // The lambda holds its own shared_ptr, which keeps the result handler alive as long as this
    // listener is stored; a null handler is allowed and simply gets no calls.
    _onPayResultCallBack = [payResult](bool success, const std::string& productId,
                                       const std::string& orderId) {
        if (payResult) payResult->OnPayResult(success, productId, orderId);
    };
    _intersCallBack = std::move(intersCallBack);

    // A bridge built again (a new facade) takes over the one callback object,
    // so replies never go to a second object of the same name.
    engine::Scene& scene = GameContext::Current().scene();
    engine::GameObject* object = scene.Find(GoogleSdkCallBack::kObjectName);
    if (!object) {
        object = scene.CreateObject(GoogleSdkCallBack::kObjectName);
        // Replies may arrive after a scene change, so the object they are addressed to has to
        // outlive the scene that was loaded when it was created.
        scene.KeepAcrossLoads(object);
    }
    auto* callBack = object->GetComponent<GoogleSdkCallBack>();
    if (!callBack) callBack = object->AddComponent<GoogleSdkCallBack>();
    // Each listener reaches this bridge only while it lives.
    auto to = [self = engine::Ref<engine::Lifetime>(&lifetime_), this](auto method) {
        // The generic parameters let one factory wrap six methods with different signatures.
        // `self` is tested before `this` is used, because the callback object can outlive the
        // bridge and `this` would then dangle.
        return [self, this, method](const auto&... args) {
            if (self.get()) (this->*method)(args...);
        };
    };
    // This overwrites the listeners of an earlier bridge, so from here on replies reach this one
    // alone.
    callBack->Initialize(to(&GoogleSdkInstance::OnVideoCallBack),
                         to(&GoogleSdkInstance::OnRequestProductInfo),
                         to(&GoogleSdkInstance::OnPayResult),
                         to(&GoogleSdkInstance::OnRequestSubscribeStates),
                         to(&GoogleSdkInstance::OnRequestRemoteConfigCallBack),
                         to(&GoogleSdkInstance::OnIntersCallBack));
}

void GoogleSdkInstance::Pay(int32_t, const std::string& productId, const std::string& productName,
                            const std::string&) {
    engine::Json order = engine::Json::object();
    order["productId"] = productId;
    order["productName"] = productName;
    // Recorded before the host is called, so the reply finds its entry however soon it comes. Two
    // Pay calls for one product leave two entries, and each reply uses up one.
    pendingPays_.push_back(productId);
    Call("pay", MessageText(order));
}

void GoogleSdkInstance::RequestProductInfo(ProductInfoListener complete) {
    // The listener joins the list before the cache is checked, so both paths answer through
    // RunAll. With a cache it runs before this method returns. Without one, two early requests
    // both go to the host, the first reply answers both listeners and the second finds the list
    // empty.
    _requestProductInfoCallBack.push_back(std::move(complete));
    if (_hasCacheProductInfos) {
        RunAll(_requestProductInfoCallBack, true, _cacheProductInfos);
        return;
    }
    Call("reqProductInfo");
}

void GoogleSdkInstance::RequestSubscribeStates(SubscribeStatesListener complete, bool requestNew) {
    _requestSubscribeStatesCallBack.push_back(std::move(complete));
    // Unlike product details, states can be fetched afresh: requestNew goes to the host even when
    // a cached answer exists.
    if (requestNew || !_hasCacheSubscribeStates) {
        Call("reqPaySubInfo");
        return;
    }
    RunAll(_requestSubscribeStatesCallBack, true, _cacheSubscribeStates);
}

void GoogleSdkInstance::SetUserProperty(const std::vector<SdkValue>& data) {
    // The array is read as key, value pairs: four elements make two properties, while three would
    // leave a key without a value.
    if (data.empty() || data.size() % 2 != 0) return;
    Call("setUserProperty", MessageText(UserPropertyData(data)));
}

void GoogleSdkInstance::RequestRemoteConfig(TextListener callback) {
    BrisolSdk::Log("RequestRemoteConfig");
    // There is one slot rather than a list, so a second request made before the reply replaces the
    // first listener.
    _onRequestRemoteConfig = std::move(callback);
    Call("reqRemoteConfig");
}

std::string GoogleSdkInstance::GetNetworkCountryIso() {
    BrisolSdk::Log("GetNetworkCountryIso");
    return CallReturn<std::string>("getNewWorkCountryIso");
}

NetworkType GoogleSdkInstance::GetNetworkType() {
    BrisolSdk::Log("GetNetworkType");
    std::string kind = CallReturn<std::string>("getNetworkType");
    // Upper-casing lets "wifi" and "Wifi" match the table. The unsigned char parameter matters
    // because std::toupper is undefined for negative char values.
    std::transform(kind.begin(), kind.end(), kind.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    static constexpr std::pair<std::string_view, NetworkType> kKinds[] = {
        {"WIFI", NetworkType::WIFI}, {"5G", NetworkType::_5G}, {"4G", NetworkType::_4G},
        {"3G", NetworkType::_3G},    {"2G", NetworkType::_2G}, {"NO", NetworkType::NO},
    };
    for (const auto& [name, type] : kKinds)
        if (name == kind) return type;
    // The whole text must match, so an empty answer or one such as "LTE" ends up here.
    return NetworkType::UnKnown;
}

void GoogleSdkInstance::OnVideoCallBack(const std::string& text) {
    // Only the exact text "1" counts as true; the listener stays stored and serves later videos
    // too.
    if (_videoCallBack) _videoCallBack(text == "1");
}

void GoogleSdkInstance::OnPayResult(bool success, const std::string& productId,
                                    const std::string& orderId) {
    // With one Pay open for "gem_1", a first reply removes the entry and is passed on; a repeated
    // one finds nothing and only logs a warning.
    auto pending = std::find(pendingPays_.begin(), pendingPays_.end(), productId);
    if (pending == pendingPays_.end()) {
        engine::Log::Warning(std::string("pay reply (") + (success ? "success" : "failure") +
                             ") for \"" + productId +
                             "\", which no purchase is waiting on; nothing is granted");
        return;
    }
    // Removed before the listener runs, because a listener that calls Pay again would grow the
    // vector and could invalidate this iterator. A failed purchase closes its entry as well.
    pendingPays_.erase(pending);
    if (_onPayResultCallBack) _onPayResultCallBack(success, productId, orderId);
}

void GoogleSdkInstance::OnRequestProductInfo(bool success) {
    // The product list is fetched on the first successful reply only; once it is cached, later
    // replies skip the host query.
    if (!_hasCacheProductInfos && success) {
        std::optional<engine::Json> list =
            ReadReplyJson(CallReturn<std::string>("getProductInfo"), "getProductInfo");
        if (list && list->is_array()) {
            _cacheProductInfos = SdkJson::ProductInfosFrom(*list);
            _hasCacheProductInfos = true;
        } else {
            // A missing value was already dealt with in ReadReplyJson, so this warning covers only
            // JSON that parsed but is not an array.
            if (list) engine::Log::Warning("getProductInfo: expected a JSON array of products");
            // The cache flag stays false on this path, so the next RequestProductInfo asks the
            // host again.
            RunAll(_requestProductInfoCallBack, false, std::vector<ProductInfo>{});
            return;
        }
    }
    // The cache decides, not the flag in the reply: once products are held, even a failure reply
    // gives the listeners true and the cached list.
    if (_hasCacheProductInfos)
        RunAll(_requestProductInfoCallBack, true, _cacheProductInfos);
    else
        RunAll(_requestProductInfoCallBack, false, std::vector<ProductInfo>{});
}

void GoogleSdkInstance::OnRequestSubscribeStates(bool success) {
    if (success) {
        std::optional<engine::Json> states =
            ReadReplyJson(CallReturn<std::string>("getAllPaySubInfo"), "getAllPaySubInfo");
        if (states && states->is_object()) {
            // Each successful reply replaces the cached states, which is how a request with
            // requestNew takes effect.
            _cacheSubscribeStates = SdkJson::SubscribeStatesFrom(*states);
            _hasCacheSubscribeStates = true;
        } else {
            if (states) engine::Log::Warning("getAllPaySubInfo: expected a JSON object of states");
            // An unusable answer is reported as a failure, and the states cached earlier stay as
            // they were.
            success = false;
        }
    }
    // On failure the listeners get false together with the last states read, or an empty list if
    // there were none.
    RunAll(_requestSubscribeStatesCallBack, success, _cacheSubscribeStates);
}

void GoogleSdkInstance::OnRequestRemoteConfigCallBack(const std::string& text) {
    BrisolSdk::Log("OnRequestRemoteConfigCallBack:" + std::to_string(text.size()) + " bytes");
    // Stays empty unless the text passes every check, and the listener is called either way, so a
    // caller waiting for the configuration always gets an answer. Accepted text is handed on
    // unchanged; parsing serves only as the test.
    std::string accepted;
    if (!text.empty()) {
        std::optional<engine::Json> config = ReadReplyJson(text, "the remote configuration");
        if (config && config->is_object())
            accepted = text;
        else
            engine::Log::Warning(std::string("the remote configuration is dropped") +
                                 (config ? " (not a JSON object)" : "") +
                                 "; the game goes on without it");
    }
    if (_onRequestRemoteConfig) {
        // The copy is what runs: a listener that calls RequestRemoteConfig assigns to the member,
        // which would otherwise destroy the function while it is executing.
        TextListener listener = _onRequestRemoteConfig;  // it stays stored
        listener(accepted);
    }
}

void GoogleSdkInstance::OnIntersCallBack(CallBackCode code, const std::string& data) {
    // The listener is kept after the call, so one registration in InitializeSdk covers every later
    // ad.
    if (_intersCallBack) _intersCallBack(code, data);
}

}  // namespace tempolane
