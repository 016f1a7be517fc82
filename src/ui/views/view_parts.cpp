/*
 * Gives the screens small helpers that keep no state of their own and mostly put up with a missing
 * target: an empty handle, object or manager makes the call do nothing.
 */
#include "ui/views/view_parts.h"

#include "core/asset_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "meta/car/car_manager.h"
#include "platform/analytics_events.h"
#include "platform/brisol_sdk.h"

namespace tempolane::views {

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* shown = text.get()) shown->SetText(value);
}

std::string Marked(const char* mark, int value) {
    return std::string(mark).append(std::to_string(value));
}

std::string Fraction(int have, int of) {
    return std::to_string(have).append("/").append(std::to_string(of));
}

void PlaySound(engine::GameObject* object) {
    auto* sound = object ? object->GetComponent<engine::AudioSource>() : nullptr;
    // Checks the whole hierarchy, so an object under a hidden parent stays silent even if its own
    // flag is set.
    if (sound && sound->enabled() && object->activeInHierarchy() && sound->clip()) sound->Play();
}

void LoadCarIcon(engine::Image* image, int carId) {
    const CarData* car = CarManager::Instance().GetCarData(carId);
    AssetManager* assets = AssetManager::Instance();
    if (!image || !car || !assets) return;
    // The load ends later, when the image may be gone, so the callback goes through a handle.
    engine::Ref<engine::Image> target(image);
    assets->LoadAssetAsync<engine::Sprite>(
        address::CarIcon(car->carIcon), [target](std::shared_ptr<engine::Sprite> sprite) {
            engine::Image* shown = target.get();
            if (shown && sprite) shown->SetSprite(std::move(sprite));
        });
}

void SendUi(const char* scene, const char* action) {
    BrisolSdk::Instance().DoEventMultiple(analytics::kUi, analytics::UiItems(scene, action),
                                          analytics::kClickLevel);
}

}  // namespace tempolane::views

namespace tempolane::views {

int GradeIndex(const std::string& grade) {
    // The match is exact: "A" gives 1, while "a" or an empty grade gives -1.
    static constexpr const char* kGrades[] = {"S", "A", "B", "C"};
    for (int i = 0; i < 4; ++i)
        if (grade == kGrades[i]) return i;
    return -1;
}

void ShowOnly(const std::vector<engine::Ref<engine::GameObject>>& marks, int index) {
    // The position is compared as a signed int, so -1 equals none of them and every mark is
    // hidden.
    for (size_t i = 0; i < marks.size(); ++i) SetShown(marks[i], static_cast<int>(i) == index);
}

}  // namespace tempolane::views
