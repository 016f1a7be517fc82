/*
 * Turns a named text message from the host into a call on one of six stored listeners.
 * ReceiveMessage looks the name up in a fixed table and calls the matching reply method, which
 * parses the text into the bool, product id or code its listener takes. Initialize has to run
 * first: until then a known name is still accepted, but its reply reaches nobody.
 */
#include "platform/google_sdk_callback.h"

#include "engine/log/log.h"
#include "platform/brisol_sdk.h"

namespace tempolane {
namespace {

// A bounded piece of a reply for log lines: replies come from outside the game.
std::string Quote(const std::string& text) {
    // Counted in bytes: a 200-byte reply shows its first 80 and then the total of 200, while one
    // of exactly 80 is shown whole without a total.
    constexpr size_t kShown = 80;
    std::string out(1, '"');
    out.append(text, 0, kShown);
    out += '"';
    if (text.size() > kShown) out += "… (" + std::to_string(text.size()) + " bytes)";
    return out;
}

template <class F, class... A>
void Run(const F& listener, A&&... args) {
    // Calling an empty std::function throws, so a listener that was never set is passed over here.
    if (listener) listener(std::forward<A>(args)...);
}

}  // namespace

void GoogleSdkCallBack::Initialize(TextListener videoCallBack,
                                   BoolListener onRequestProductInfoCallBack,
                                   PayListener onPayResultCallBack,
                                   BoolListener onRequestSubscribeCallBack,
                                   TextListener onRequestRemoteConfigCallBack,
                                   IntersListener intersCallBack) {
    // All six listeners are replaced together, so after a second call nothing held from the first
    // one can run.
    videoCallBack_ = std::move(videoCallBack);
    onRequestProductInfoCallBack_ = std::move(onRequestProductInfoCallBack);
    onPayResultCallBack_ = std::move(onPayResultCallBack);
    onRequestSubscribeCallBack_ = std::move(onRequestSubscribeCallBack);
    onRequestRemoteConfigCallBack_ = std::move(onRequestRemoteConfigCallBack);
    intersCallBack_ = std::move(intersCallBack);
}

bool GoogleSdkCallBack::ReceiveMessage(std::string_view method, const std::string& text) {
    using Reply = void (GoogleSdkCallBack::*)(const std::string&);
    // Names are compared exactly, case included, so an entry here must match the method name in
    // the message letter for letter.
    static constexpr std::pair<std::string_view, Reply> kReplies[] = {
        {"BRISOL_VideoCallBack", &GoogleSdkCallBack::BRISOL_VideoCallBack},
        {"KeloAndroidPayCallback", &GoogleSdkCallBack::KeloAndroidPayCallback},
        {"KeloAndroidReqProductInfoCallback",
         &GoogleSdkCallBack::KeloAndroidReqProductInfoCallback},
        {"KeloAndroidReqSubCallback", &GoogleSdkCallBack::KeloAndroidReqSubCallback},
        {"KeloAndroidReqRemoteConfigCallback",
         &GoogleSdkCallBack::KeloAndroidReqRemoteConfigCallback},
        {"BRISOL_IntersCallBack", &GoogleSdkCallBack::BRISOL_IntersCallBack},
    };
    for (const auto& [name, reply] : kReplies) {
        if (name != method) continue;
        (this->*reply)(text);
        return true;
    }
    // False means that the name is unknown; a known name gives true even when its reply method
    // ignores the text.
    return false;
}

void GoogleSdkCallBack::BRISOL_VideoCallBack(const std::string& text) {
    Run(videoCallBack_, text);
}

void GoogleSdkCallBack::KeloAndroidPayCallback(const std::string& text) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) {
        engine::Log::Warning("KeloAndroidPayCallback: " + Quote(text) +
                             " has no comma between the product id and the result; ignored");
        return;
    }
    // The split is at the first comma and the rest must be exactly "true": "gem_1,true" is a
    // success for "gem_1", while "gem_1,True" and "gem_1,true,x" are failures. The reply carries
    // no order id, so that argument is empty.
    Run(onPayResultCallBack_, text.compare(comma + 1, std::string::npos, "true") == 0,
        text.substr(0, comma), std::string());
}

void GoogleSdkCallBack::KeloAndroidReqProductInfoCallback(const std::string& text) {
    Run(onRequestProductInfoCallBack_, text == "true");
}

void GoogleSdkCallBack::KeloAndroidReqSubCallback(const std::string& text) {
    Run(onRequestSubscribeCallBack_, text == "true");
}

void GoogleSdkCallBack::KeloAndroidReqRemoteConfigCallback(const std::string& text) {
    BrisolSdk::Log("KeloAndroidReqRemoteConfigCallback：" + Quote(text));
    Run(onRequestRemoteConfigCallBack_, text);
}

void GoogleSdkCallBack::BRISOL_IntersCallBack(const std::string& text) {
    // Only "0" is passed on, as the close of the ad; other text ends here without a log line.
    if (text == "0") Run(intersCallBack_, CallBackCode::IntersOnClose, std::string());
}

}  // namespace tempolane
