/*
 * Wraps engine services in static helpers and keeps no state of its own. The service is looked up
 * through the current GameContext on each call, so that context must be in place first. The
 * header's templates do the typed half: the image download hands GetImage a callback that fills
 * the holder, and the weighted pick takes its draw from DrawUpTo.
 */
#include "core/utils.h"

#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/save_keys.h"
#include "engine/device/device.h"
#include "engine/log/log.h"
#include "engine/net/http_client.h"
#include "engine/tasks/tasks.h"
#include "engine/time/random.h"
#include "engine/time/wall_clock.h"

namespace tempolane {

int32_t Utils::GetNowTime() {
    return static_cast<int32_t>(GameContext::Current().Service<engine::WallClock>().NowSeconds());
}

engine::TaskId Utils::WaitForSeconds(engine::Component* owner, float duration,
                                     std::function<void()> action) {
    return GameContext::Current().Service<engine::TaskScheduler>().After(
        owner, duration, [action = std::move(action)] {
            if (action) action();
        });
}

void Utils::Vibrate(int64_t milliseconds) {
    // The player's switch in the settings.
    if (!DataManager::Instance().GetData<bool>(keys::kVibrate, true)) return;
    GameContext::Current().Service<engine::Device>().Vibrate(milliseconds);
}

void Utils::GetImage(const std::string& url,
                     std::function<void(std::shared_ptr<engine::Sprite>)> done) {
    auto& http = GameContext::Current().Service<engine::HttpClient>();
    http.Get(url, {}, 30.0f, [url, done = std::move(done)](engine::HttpResponse response) {
        // A failed request only logs; `done` is not called, so the holder keeps what it showed.
        if (response.outcome != engine::HttpOutcome::Success) {
            engine::Log::Warning("WebRequestGetImage " + url + ": " + response.error);
            return;
        }
        done(engine::WholeSprite(engine::DecodeImage(response.body, url)));
    });
}

// For weights {1, 3} the total is 4: a draw of 0.5 picks the first item, 2.5 the second.
float Utils::DrawUpTo(float total) {
    return GameContext::Current().Service<engine::Random>().Range(0.0f, total);
}

}  // namespace tempolane
