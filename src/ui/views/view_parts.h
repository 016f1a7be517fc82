#pragma once
// Small pieces the screens share: showing and hiding an element behind a
// handle, its rect, texts, sounds, a car icon, grade marks and the "UI"
// analytics event. Buttons and toasts are bound through ui/framework/controls.h.

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class AudioSource;
class Image;
class Text;
}  // namespace engine

namespace tempolane::views {

template <class T>
void SetShown(const engine::Ref<T>& ref, bool shown) {
    if (auto* object = ref.get()) {
        if constexpr (std::is_same_v<T, engine::GameObject>)
            object->SetActive(shown);
        else
            object->gameObject()->SetActive(shown);
    }
}

inline engine::RectTransform* RectOf(engine::GameObject* object) {
    return object ? object->GetComponent<engine::RectTransform>() : nullptr;
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value);

// "+140", "x500": a sign or mark before a number.
std::string Marked(const char* mark, int value);
// "3/5": what there is of what there could be (cards, fuel).
std::string Fraction(int have, int of);

// Plays the sound of an element on screen; one that is hidden or has no clip yet stays silent.
void PlaySound(engine::GameObject* object);

// The icon of a car into `image` when it arrives; a failed load leaves the image as it was.
void LoadCarIcon(engine::Image* image, int carId);

// "UI" with "scene" and "ui_action", as every screen reports.
void SendUi(const char* scene, const char* action);

}  // namespace tempolane::views

namespace tempolane::views {

// The mark of a car grade: "S" 0, "A" 1, "B" 2, "C" 3; -1 for any other.
int GradeIndex(const std::string& grade);

// Shows entry `index` of `marks` and hides the others (all of them for -1).
void ShowOnly(const std::vector<engine::Ref<engine::GameObject>>& marks, int index);

}  // namespace tempolane::views
