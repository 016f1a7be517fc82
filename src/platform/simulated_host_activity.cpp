/*
 * Stands in for the Android host activity, answering the game's calls from a JSON configuration.
 * Load and From turn the file into a PlatformSimConfig, with defaults for what it leaves out.
 * Call, CallBool and CallText all go through Handle, which records and logs the call, then either
 * returns a configured value or arranges a callback. Callbacks go through Reply, which sends a
 * message to the GoogleSdkCallBack object at once or after a delay. Config and call record are
 * shared by all of these, and the object must be owned by a shared_ptr for replies to go out.
 */
#include "platform/simulated_host_activity.h"

#include "engine/fs/regular_file.h"
#include "engine/json/fields.h"
#include "engine/log/log.h"
#include "engine/tasks/tasks.h"
#include "platform/google_sdk_callback.h"

namespace tempolane {
namespace {

using PayAnswer = PlatformSimConfig::PayAnswer;

// The words accepted in the configuration. With "none" a purchase is never answered, which lets a
// test see how the game copes with a silent store.
constexpr std::pair<std::string_view, PayAnswer> kPayAnswers[] = {
    {"success", PayAnswer::Success}, {"failure", PayAnswer::Failure}, {"none", PayAnswer::None}};
constexpr std::pair<std::string_view, bool> kVideoEnds[] = {{"rewarded", true}, {"failed", false}};
// Delays past an hour are a typing error, not a test of patience.
constexpr float kMaxDelaySeconds = 3600.0f;

// Writes an argument for the log: text is quoted and escaped, and invalid UTF-8 is replaced, since
// a strict dump would throw on it. Whatever is not text is read as a bool, so another kind of
// argument would make std::get throw.
std::string ArgText(const engine::HostArg& arg) {
    if (const auto* text = std::get_if<std::string>(&arg))
        return engine::Json(*text).dump(-1, ' ', false, engine::Json::error_handler_t::replace);
    return std::get<bool>(arg) ? "true" : "false";
}


// The text a JSON member gives as a host answer: text as it is, anything else written out.
std::optional<std::string> JsonText(const engine::Fields& f, std::string_view key) {
    // An absent key gives nothing, so the caller can tell it from empty text. A member written as
    // an object, such as {"a":1}, becomes its compact text, which spares the configuration's
    // author from escaping JSON inside a string.
    const engine::Json* value = f.Find(key);
    if (!value) return std::nullopt;
    return value->is_string() ? value->get<std::string>() : engine::ToCompact(*value);
}

// A negative delay becomes 0, which Reply treats as send at once.
float Delay(const engine::Fields& f, std::string_view key, float fallback) {
    return std::max(0.0f, f.Capped(key, fallback, kMaxDelaySeconds));
}

}  // namespace

// Gives the call as it would look in source, for example showVideo("shop") or pay("a", true).
std::string SimulatedHostActivity::HostCall::Describe() const {
    std::string out = method + "(";
    for (size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + ArgText(args[i]);
    return out + ")";
}

// Builds the configuration from defaults and overwrites what the object names. It has no failure
// result: a section that is missing or of the wrong kind is read as an empty object, so its
// settings keep their defaults.
PlatformSimConfig PlatformSimConfig::From(const engine::Json& object, const std::string& where) {
    PlatformSimConfig c;
    engine::Fields f(object, where);
    // Static because section returns a reference to it, which must outlive the call of the lambda.
    static const engine::Json kEmpty = engine::Json::object();
    auto section = [&](std::string_view key) -> const engine::Json& {
        const engine::Json* value = f.Find(key);
        if (value && value->is_object()) return *value;
        // Only a section that is present but of the wrong kind is worth a warning; a missing one
        // is normal.
        if (value) f.WarnKind(key, "an object");
        return kEmpty;
    };
    engine::Fields video(section("video"), where + ", \"video\"");
    c.videoReady = video.Bool("ready", c.videoReady);
    c.videoRewarded = video.Enum<bool>("ends", c.videoRewarded, kVideoEnds);
    c.videoSeconds = Delay(video, "seconds", c.videoSeconds);
    engine::Fields inters(section("interstitial"), where + ", \"interstitial\"");
    c.intersReady = inters.Bool("ready", c.intersReady);
    c.intersCloseSeconds = Delay(inters, "closeSeconds", c.intersCloseSeconds);
    engine::Fields pay(section("purchases"), where + ", \"purchases\"");
    c.payDefault = pay.Enum<PayAnswer>("default", c.payDefault, kPayAnswers);
    c.paySeconds = Delay(pay, "seconds", c.paySeconds);
    // This "products" maps product ids to answers, unlike the top-level "products" below, which
    // holds the product details. payDefault serves as the fallback for each entry, so it has to be
    // read first.
    if (const engine::Json* answers = pay.Find("products"); answers && answers->is_object()) {
        engine::Fields each(*answers, where + ", \"purchases\".\"products\"");
        for (const auto& [product, answer] : answers->items())
            c.payAnswers[product] = each.Enum<PayAnswer>(product, c.payDefault, kPayAnswers);
    }
    engine::Fields remote(section("remoteConfig"), where + ", \"remoteConfig\"");
    // Left empty when "config" is absent, and then a request for the remote config gets no reply.
    c.remoteConfig = JsonText(remote, "config");
    c.remoteConfigSeconds = Delay(remote, "seconds", c.remoteConfigSeconds);
    c.country = f.Text("country", c.country);
    c.network = f.Text("network", c.network);
    c.supportsExit = f.Bool("supportsExit", c.supportsExit);
    c.productInfo = JsonText(f, "products").value_or(c.productInfo);
    c.subscriptions = JsonText(f, "subscriptions").value_or(c.subscriptions);
    return c;
}

// Gives nothing only when the file cannot be read or is not a JSON object; single bad settings are
// left to From.
std::optional<PlatformSimConfig> PlatformSimConfig::Load(const std::filesystem::path& file) {
    engine::FileRead read = engine::ReadRegularFile(file, engine::kMaxTextFileBytes);
    if (!read.ok()) {
        engine::Log::Warning("platform-sim: cannot read " + file.string() + " (" + read.reason +
                             "); the game runs without a host activity");
        return std::nullopt;
    }
    std::optional<engine::Json> object = engine::ParseJsonObject(read.bytes, file.string());
    if (!object) {
        engine::Log::Warning("platform-sim: " + file.string() +
                             " is not a JSON object; the game runs without a host activity");
        return std::nullopt;
    }
    return From(*object, file.string());
}

SimulatedHostActivity::SimulatedHostActivity(PlatformSimConfig config,
                                             engine::AndroidRuntime& runtime,
                                             engine::TaskScheduler& tasks)
    : config_(std::move(config)), runtime_(runtime), tasks_(tasks) {}

// The answer is dropped, since the caller expects none; the call is still recorded and any
// callback still goes out.
void SimulatedHostActivity::Call(const std::string& method, const engine::HostArgs& args) {
    Handle(method, args);
}

// Recorded like the other calls but never dispatched to Handle, so even a name that Handle knows
// is an error here.
void SimulatedHostActivity::CallStatic(const std::string& method, const engine::HostArgs& args) {
    calls_.push_back({method, args});
    engine::Log::Error("platform-sim: the host activity's class has no static method " +
                       calls_.back().Describe());
}

// An answer of another kind, as from getNetworkType, which gives text, is logged and counts as
// false.
bool SimulatedHostActivity::CallBool(const std::string& method, const engine::HostArgs& args) {
    Answer answer = Handle(method, args);
    if (const bool* flag = std::get_if<bool>(&answer)) return *flag;
    engine::Log::Error("platform-sim: " + method + " answers no boolean; false is used");
    return false;
}

std::optional<std::string> SimulatedHostActivity::CallText(const std::string& method,
                                                           const engine::HostArgs& args) {
    Answer answer = Handle(method, args);
    if (const std::string* text = std::get_if<std::string>(&answer)) return *text;
    engine::Log::Error("platform-sim: " + method + " answers no text");
    return std::nullopt;
}

// Finds the method by its exact, case-sensitive name. Getters return their value directly;
// requests return an empty answer and deliver their outcome through Reply. The call is recorded
// before anything is answered, so unknown methods are in the record too.
SimulatedHostActivity::Answer SimulatedHostActivity::Handle(const std::string& method,
                                                            const engine::HostArgs& args) {
    calls_.push_back({method, args});
    engine::Log::Info("platform-sim: " + calls_.back().Describe());
    const PlatformSimConfig& c = config_;
    if (method == "ShowBanner" || method == "HideBanner" || method == "Exit" ||
        method == "reportAnalytics" || method == "setUserProperty")
        return {};
    if (method == "getVideoFlag") return c.videoReady;
    if (method == "getIntersFlag") return c.intersReady;
    if (method == "isSupportExit") return c.supportsExit;
    if (method == "getNewWorkCountryIso") return c.country;
    if (method == "getNetworkType") return c.network;
    if (method == "getProductInfo") return c.productInfo;
    if (method == "getAllPaySubInfo") return c.subscriptions;
    if (method == "showVideo") {
        // A video that is not ready ends at once, unwatched.
        if (!c.videoReady) Reply("BRISOL_VideoCallBack", "0", 0.0f);
        else Reply("BRISOL_VideoCallBack", c.videoRewarded ? "1" : "0", c.videoSeconds);
        return {};
    }
    if (method == "ShowInters") {
        // An interstitial that is not ready gets no reply at all, unlike a video, which reports
        // "0" at once.
        if (c.intersReady) Reply("BRISOL_IntersCallBack", "0", c.intersCloseSeconds);
        return {};
    }
    if (method == "pay") {
        AnswerPay(args);
        return {};
    }
    if (method == "reqProductInfo") {
        // The reply says only that the details are ready; the details themselves are handed out by
        // getProductInfo. With a delay of 0 it is sent before this call returns.
        Reply("KeloAndroidReqProductInfoCallback", "true", 0.0f);
        return {};
    }
    if (method == "reqPaySubInfo") {
        Reply("KeloAndroidReqSubCallback", "true", 0.0f);
        return {};
    }
    if (method == "reqRemoteConfig") {
        if (c.remoteConfig)
            Reply("KeloAndroidReqRemoteConfigCallback", *c.remoteConfig, c.remoteConfigSeconds);
        return {};
    }
    engine::Log::Error("platform-sim: the host activity has no method \"" + method + "\"");
    return {};
}

// Expects the order as JSON text in the first argument. The product's own answer wins over the
// default: for productId "gem" with no entry and a default of success, the reply is "gem,true".
void SimulatedHostActivity::AnswerPay(const engine::HostArgs& args) {
    const std::string* text = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
    std::optional<engine::Json> order =
        text ? engine::ParseJsonObject(*text, "platform-sim: pay") : std::nullopt;
    if (!order) {
        engine::Log::Warning("platform-sim: pay without a JSON order; no answer");
        return;
    }
    const std::string productId = engine::Fields(*order, "platform-sim: pay").Text("productId");
    auto it = config_.payAnswers.find(productId);
    PayAnswer answer = it == config_.payAnswers.end() ? config_.payDefault : it->second;
    // Leaves the purchase open on purpose: neither success nor failure is reported.
    if (answer == PayAnswer::None) return;
    Reply("KeloAndroidPayCallback",
          productId + (answer == PayAnswer::Success ? ",true" : ",false"), config_.paySeconds);
}

// Sends one callback message. The lambda holds copies of the method and text, because the caller's
// strings may be gone when a delayed reply runs.
void SimulatedHostActivity::Reply(const std::string& method, const std::string& text,
                                  float seconds) {
    // A weak pointer keeps a waiting reply from prolonging the activity's life; if the activity is
    // gone by then, the reply is dropped. Without a shared_ptr owner the pointer is empty from the
    // start, and even an immediate reply is lost.
    auto send = [weak = weak_from_this(), method, text] {
        auto self = weak.lock();
        if (!self) return;
        // Only the log is cut to 200 bytes; the message below carries the full text. The cut can
        // split a UTF-8 character, so invalid bytes are replaced instead of making dump throw.
        engine::Log::Info("platform-sim: reply " + method + " " +
                          engine::Json(text.substr(0, 200)).dump(-1, ' ', false,
                              engine::Json::error_handler_t::replace));
        self->runtime_.SendMessage(GoogleSdkCallBack::kObjectName, method, text);
    };
    if (seconds <= 0.0f)
        send();
    else
        tasks_.After(nullptr, seconds, std::move(send));
}

}  // namespace tempolane
