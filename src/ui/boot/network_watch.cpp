/*
 * Turns the answers of a repeated HEAD probe into a count of failures in a row, and acts on the
 * notice and the level when the count reaches its limit. Start schedules CheckNetWork, which sends
 * a probe through CheckInternetConnection; the answer ends in OnProbe, the only place that changes
 * the count. Two guards cover late answers: the owner reference drops those that outlive the
 * component, and the lifetime reference those that outlive the watch.
 */
#include "ui/boot/network_watch.h"

#include <exception>

#include "core/global.h"
#include "engine/log/log.h"
#include "engine/net/http_client.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "game/level/game_manager.h"
#include "ui/framework/ui_manager.h"
#include "ui/views/no_network_view.h"

namespace tempolane {

namespace {

const char* OutcomeName(engine::HttpOutcome outcome) {
    switch (outcome) {
        case engine::HttpOutcome::Success:
            return "Success";
        case engine::HttpOutcome::ConnectionError:
            return "ConnectionError";
        case engine::HttpOutcome::ProtocolError:
            return "ProtocolError";
    }
    return "Unknown";
}

}  // namespace

NetworkWatch::~NetworkWatch() {
    // The scheduler is reached through the owner, so the timer is stopped here only while the
    // owner still exists.
    if (engine::Component* owner = owner_.get())
        if (auto* tasks = owner->scene().Get<engine::TaskScheduler>()) tasks->Stop(task_);
}

void NetworkWatch::Start(engine::Component& owner, std::string address) {
    owner_ = &owner;
    address_ = std::move(address);
    // Returns before a task is made, so task_ stays 0 and running() reports false.
    if (address_.empty()) {
        engine::Log::Info("network watch off: no probe address in the settings");
        return;
    }
    engine::Log::Info("network watch: a HEAD probe to " + address_ + " every 2 s");
    if (auto* tasks = owner.scene().Get<engine::TaskScheduler>())
        task_ = tasks->Every(&owner, kInterval,
                             [this, life = engine::Ref<engine::Lifetime>(&lifetime_)] {
                                 if (life) CheckNetWork();
                             });
}

void NetworkWatch::CheckNetWork() {
    try {
        // A probe may take 5 s while ticks come every 2 s, so answers can overlap. OnProbe counts
        // them in the order they arrive, not the order they were sent.
        CheckInternetConnection([this, life = engine::Ref<engine::Lifetime>(&lifetime_)](bool online) {
            if (life) OnProbe(online);
        });
    } catch (const std::exception& error) {
        engine::Log::Error(std::string("network probe: ") + error.what());
    }
}

void NetworkWatch::CheckInternetConnection(std::function<void(bool)> syncResult) {
    engine::Component* owner = owner_.get();
    auto* http = owner ? owner->scene().Get<engine::HttpClient>() : nullptr;
    if (!http) {
        // Without a client the probe counts as failed, and the answer comes before this call
        // returns.
        syncResult(false);
        return;
    }
    // The answer is dropped if the watch's owner is gone by then.
    http->Head(address_, kProbeTimeOut,
               [owner = owner_, syncResult = std::move(syncResult)](engine::HttpResponse response) {
                   if (!owner.get()) return;
                   engine::Log::Info(std::string(OutcomeName(response.outcome)) +
                                     "::" + std::to_string(response.status));
                   // Only status 200 counts as online; another successful status, such as 204, is
                   // taken as a failure.
                   syncResult(response.outcome == engine::HttpOutcome::Success &&
                              response.status == 200);
               });
}

void NetworkWatch::OnProbe(bool online) {
    UIManager* ui = UIManager::instance();
    GameManager* level = GameManager::instance();
    if (online) {
        // Read before the count is reset, or it would always be false. After one or two failures
        // nothing was shown, so there is nothing to undo.
        const bool wasOffline = netErrorCount_ >= kFailuresShown;
        netErrorCount_ = 0;
        engine::Log::Info("网络正常");
        if (!wasOffline) return;
        if (ui) ui->HideUI<NoNetworkView>();
        if (level) level->Continue(PauseCause::Network);
        return;
    }
    ++netErrorCount_;
    engine::Log::Info("网络异常");
    if (netErrorCount_ < kFailuresShown) return;
    if (ui) ui->ShowUI<NoNetworkView>();
    // Runs again on each failure past the limit, so a level that begins while the player is
    // already offline is paused by the next failed probe.
    if (level && Global::Instance().isGaming) level->Pause(PauseCause::Network);
}

}  // namespace tempolane
