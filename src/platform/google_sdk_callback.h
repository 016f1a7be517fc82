#pragma once
// The component of the scene object "BRISOL_SDK_CALLBACK": the native
// library's replies arrive here as engine messages (one text each, on the main
// thread between frames) and are turned back into calls on the bridge.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/android/android_runtime.h"
#include "engine/scene/component.h"
#include "platform/sdk_types.h"

namespace tempolane {

class GoogleSdkCallBack : public engine::ComponentOf<GoogleSdkCallBack>,
                          public engine::MessageReceiver {
  public:
    static constexpr const char* kObjectName = "BRISOL_SDK_CALLBACK";

    using TextListener = std::function<void(const std::string&)>;
    using BoolListener = std::function<void(bool)>;
    using PayListener = std::function<void(bool, const std::string&, const std::string&)>;
    using IntersListener = std::function<void(CallBackCode, const std::string&)>;

    void Initialize(TextListener videoCallBack, BoolListener onRequestProductInfoCallBack,
                    PayListener onPayResultCallBack, BoolListener onRequestSubscribeCallBack,
                    TextListener onRequestRemoteConfigCallBack, IntersListener intersCallBack);

    bool ReceiveMessage(std::string_view method, const std::string& text) override;

    // The six reply methods.
    void BRISOL_VideoCallBack(const std::string& text);
    // "<product id>,true" or "<product id>,false"; a reply without a comma is ignored.
    void KeloAndroidPayCallback(const std::string& text);
    void KeloAndroidReqProductInfoCallback(const std::string& text);
    void KeloAndroidReqSubCallback(const std::string& text);
    void KeloAndroidReqRemoteConfigCallback(const std::string& text);
    void BRISOL_IntersCallBack(const std::string& text);

  private:
    TextListener videoCallBack_;
    BoolListener onRequestProductInfoCallBack_;
    PayListener onPayResultCallBack_;
    BoolListener onRequestSubscribeCallBack_;
    TextListener onRequestRemoteConfigCallBack_;
    IntersListener intersCallBack_;
};

}  // namespace tempolane
