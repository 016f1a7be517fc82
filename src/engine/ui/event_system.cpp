/*
 * Turns touches and navigation keys into events on UI objects. Each frame the current system
 * copies the touch list, runs every finger through Press, Move and Release, cancels fingers that
 * vanished, and then lets Navigate handle the keys. A finger's PointerEventData lives in pointers_
 * from press to release and remembers which objects took the press, click and drag. Selection
 * follows presses, while focus is a separate handle for the keys, whose submit goes through the
 * same Press and Release as a tap. Handlers may disable the system or destroy objects at any step,
 * so handles are read again after events go out.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <optional>

#include "engine/input/key_input.h"
#include "engine/input/touch_input.h"
#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/field_visitor.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/raycast.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_input.h"

namespace engine {
namespace {

// How many covered controls the focus remembers (popups over popups).
constexpr size_t kCoveredKept = 8;

EventSystem* FindIn(Scene& scene) {
    for (GameObject* root : scene.roots())
        for (EventSystem* system : root->GetComponentsInChildren<EventSystem>())
            if (system->isActiveAndEnabled()) return system;
    return nullptr;
}

TextInput* SelectedInput(const EventSystem& system) {
    GameObject* selected = system.selected();
    return selected ? selected->GetComponent<TextInput>() : nullptr;
}

// One direction per frame: when several are pressed together, left wins over right, then up, then
// down.
std::optional<MoveDirection> PressedDirection(const KeyInput& keys) {
    if (keys.pressed(Nav::Left)) return MoveDirection::Left;
    if (keys.pressed(Nav::Right)) return MoveDirection::Right;
    if (keys.pressed(Nav::Up)) return MoveDirection::Up;
    if (keys.pressed(Nav::Down)) return MoveDirection::Down;
    return std::nullopt;
}

const FocusCandidate* Find(const std::vector<FocusCandidate>& candidates, const GameObject* o) {
    for (const FocusCandidate& c : candidates)
        if (c.object == o) return &c;
    return nullptr;
}

}  // namespace

EventSystem* EventSystem::current(Scene& scene) {
    // Found once and kept by handle; a stale or foreign one is looked up again.
    static Ref<EventSystem> cached;
    // The one cache serves all scenes, so a system that is disabled or belongs to another scene
    // causes a new search.
    if (EventSystem* c = cached.get(); c && c->isActiveAndEnabled() && &c->scene() == &scene)
        return c;
    EventSystem* found = FindIn(scene);
    cached = Ref<EventSystem>(found);
    return found;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 screenPosition) const {
    return engine::RaycastAll(scene(), screenPosition);
}

void EventSystem::SetSelected(GameObject* object) {
    if (object == selected_->get()) return;
    if (*selecting_) {
        Log::Warning(
            "EventSystem: SetSelected was called while the selection was changing; "
            "the call is ignored");
        return;
    }
    *selecting_ = true;
    // The selection is replaced before any handler runs, so OnDeselect already sees the new one.
    // It is read again for OnSelect, in case the deselect handler destroyed the object. Execute
    // catches what handlers throw, so the selecting flag is cleared in the end.
    GameObject* old = selected_->get();
    *selected_ = Ref<GameObject>(object);
    BaseEventData data;
    ExecuteEvents::Execute<IDeselectHandler>(old, data);
    ExecuteEvents::Execute<ISelectHandler>(selected_->get(), data);
    *selecting_ = false;
}

void EventSystem::InsertText(std::string_view utf8) {
    if (TextInput* input = SelectedInput(*this)) input->InsertText(utf8);
}

void EventSystem::Backspace() {
    if (TextInput* input = SelectedInput(*this)) input->Backspace();
}

void EventSystem::Submit() {
    if (TextInput* input = SelectedInput(*this)) input->Submit();
}

bool EventSystem::wantsTextInput() const {
    const TextInput* input = SelectedInput(*this);
    return input && input->isFocused();
}

// Null while the control is inactive or not interactable, although the handle is kept. Navigate
// tells a lost focus from no focus by that difference.
GameObject* EventSystem::focused() const {
    GameObject* object = focused_->get();
    if (!object || !object->activeInHierarchy()) return nullptr;
    const Selectable* control = object->GetComponent<Selectable>();
    return control && control->IsInteractable() ? object : nullptr;
}

void EventSystem::SetFocus(GameObject* control) {
    *focused_ = Ref<GameObject>(control);
    *focusVisible_ = control != nullptr;
}

void EventSystem::Navigate() {
    KeyInput* keys = scene().Get<KeyInput>();
    // While a text input has the keyboard, the keys belong to it and the focus stays put.
    if (!keys || wantsTextInput()) return;
    FocusHost* host = scene().Get<FocusHost>();
    if (!focused_->id().IsNull() && !focused()) ReturnLostFocus(host);
    // Cancel uses up the frame: a move or submit pressed along with it is dropped, even without a
    // host.
    if (keys->pressed(Nav::Cancel)) {
        if (host) host->Back();
        return;
    }
    const std::optional<MoveDirection> move = PressedDirection(*keys);
    const bool submit = keys->pressed(Nav::Submit);
    if (!move && !submit) return;

    const std::vector<FocusCandidate> candidates = Candidates(host);
    const FocusCandidate* current = Find(candidates, focused());
    // Say A has the focus when a popup opens over it. A is still interactable but no longer a
    // candidate, so it is remembered here and the focus goes to the popup's B. When B goes away,
    // ReturnLostFocus takes A back. The check of the last entry keeps repeated presses from adding
    // A twice in a row.
    if (!current && focused() && (covered_->empty() || covered_->back().get() != focused())) {
        // Still there but covered: the keys come back to it when the cover goes.
        if (covered_->size() == kCoveredKept) covered_->erase(covered_->begin());
        covered_->push_back(Ref<GameObject>(focused()));
    }
    // A touch hides the focus without dropping it, so the next key press shows the same control
    // again and neither moves nor presses.
    if (!current || !*focusVisible_) {
        // The first press only shows where the keys are.
        if (!current && host) current = Find(candidates, host->DefaultFocus());
        if (!current) current = FirstInReadingOrder(candidates);
        SetFocus(current ? current->object : nullptr);
        return;
    }
    if (move)
        MoveFocus(*move, *current, candidates);
    else
        PressFocused(*current);
}

std::vector<FocusCandidate> EventSystem::Candidates(FocusHost* host) const {
    std::vector<GameObject*> roots;
    if (host)
        host->FocusRoots(roots);
    else
        roots = scene().roots();
    return FocusCandidates(CollectDrawList(scene()), roots);
}

void EventSystem::ReturnLostFocus(FocusHost* host) {
    focused_->reset();
    if (covered_->empty()) return;  // the next press lands on the default
    const std::vector<FocusCandidate> candidates = Candidates(host);
    const FocusCandidate* back = nullptr;
    // Newest cover first. Entries that are no candidates now are dropped for good: with A and B
    // remembered and B destroyed, B is discarded and A gets the focus.
    while (!back && !covered_->empty()) {
        back = Find(candidates, covered_->back().get());
        covered_->pop_back();
    }
    if (!back && host) back = Find(candidates, host->DefaultFocus());
    // Shown as it was: an outline on the popup comes back on the control beneath.
    if (back) *focused_ = Ref<GameObject>(back->object);
}

// A slider gets the first chance to use the direction, then the enclosing list may scroll, and
// only then does the focus move. With no neighbour it stays where it is.
void EventSystem::MoveFocus(MoveDirection direction, const FocusCandidate& from,
                            const std::vector<FocusCandidate>& candidates) {
    if (Slider* slider = from.object->GetComponent<Slider>(); slider && slider->Step(direction))
        return;
    const FocusCandidate* next = NearestInDirection(from.screen, direction, candidates);
    // At the edge of a list the list scrolls on before the focus leaves it.
    if (ScrollView* list = from.object->GetComponentInParent<ScrollView>()) {
        const bool leaves = !next || !IsPartOf(next->object, *list->gameObject());
        // One control's length at a time.
        const bool sideways = direction == MoveDirection::Left || direction == MoveDirection::Right;
        const Canvas* canvas = RootCanvasOf(*from.object);
        const float pixelsPerUnit = canvas ? canvas->scaleFactor() : 1.0f;
        // Candidates are measured in pixels but the list scrolls in canvas units: a control 200
        // pixels high at a scale of 2 scrolls by 100.
        const float step = (sideways ? from.screen.width : from.screen.height) / pixelsPerUnit;
        if (leaves && list->Reveal(direction, step)) return;
    }
    if (next) SetFocus(next->object);
}

void EventSystem::PressFocused(const FocusCandidate& control) {
    // A tap would set a slider to its middle; Enter leaves it as it is.
    if (control.object->GetComponent<Slider>()) return;
    const Touch tap{kKeyPointer, control.screen.center(), Vec2(0.0f), TouchPhase::Began};
    Press(tap);
    // Looked up again because a handler of the press may have disabled the system, which already
    // released this pointer. Release erases the map entry, so it is given a copy of the shared
    // pointer and not the entry itself.
    if (auto it = pointers_->find(kKeyPointer); it != pointers_->end()) {
        Pointer data = it->second;
        Release(data, false);
    }
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = pointers_->find(pointerId);
    return it == pointers_->end() ? nullptr : it->second.get();
}

void EventSystem::Describe(FieldVisitor& v) {
    v.Field("dragThreshold", dragThreshold);
}

void EventSystem::Update(float) {
    if (current(scene()) != this) {
        if (!warnedSecond_) {
            warnedSecond_ = true;
            Log::Warning("EventSystem on '" + gameObject()->name() +
                         "': another event system is current; this one stays idle");
        }
        return;
    }
    // A copy: handlers may add objects, or move the touch list, while events go
    // out. Kept from frame to frame, so a held finger costs no allocation.
    TouchInput* input = scene().Get<TouchInput>();
    if (!input) return;
    touches_->assign(input->touches().begin(), input->touches().end());
    const std::vector<Touch>& touches = *touches_;
    for (const Touch& touch : touches) {
        auto it = pointers_->find(touch.fingerId);
        Pointer data = it == pointers_->end() ? nullptr : it->second;
        switch (touch.phase) {
            case TouchPhase::Began:
                *focusVisible_ = false;
                // The finger is still held from an earlier press whose end was not seen; that
                // press is cancelled so its handlers get their up and end-drag events.
                if (data) Release(data, true);
                Press(touch);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                if (data) Move(data, touch);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (!data) break;
                // The last position is applied first, so a final jump past the threshold still
                // rules out the click and a drag gets its last step.
                Move(data, touch);
                Release(data, touch.phase == TouchPhase::Canceled);
                break;
        }
        // A handler disabled the system, and OnDisable has released every pointer; the remaining
        // touches must not start new ones.
        if (!isActiveAndEnabled()) return;
    }
    // Fingers that left the list without an end.
    std::vector<Pointer> vanished;
    for (const auto& [finger, data] : *pointers_) {
        bool present = std::any_of(touches.begin(), touches.end(),
                                   [&, finger = finger](const Touch& t) { return t.fingerId == finger; });
        // Gathered first and released afterwards, since Release erases from the map being walked
        // here.
        if (!present) vanished.push_back(data);
    }
    for (const Pointer& data : vanished) Release(data, true);
    if (isActiveAndEnabled()) Navigate();
}

void EventSystem::OnDisable() {
    CancelAll();
}

void EventSystem::CancelAll() {
    std::vector<Pointer> all;
    for (const auto& [finger, data] : *pointers_) all.push_back(data);
    for (const Pointer& data : all) Release(data, true);
}

// Runs at press and release only. While a finger moves, the hits in its data are still those of
// the press.
void EventSystem::Raycast(PointerEventData& data) const {
    data.raycastResults = RaycastAll(data.position);
    data.pointerCurrentRaycast =
        data.raycastResults.empty() ? RaycastResult{} : data.raycastResults.front();
    data.pointerEnter = data.pointerCurrentRaycast.gameObject;
}

void EventSystem::Press(const Touch& touch) {
    auto data = std::make_shared<PointerEventData>();
    data->pointerId = touch.fingerId;
    data->position = touch.position;
    data->pressPosition = touch.position;
    data->eligibleForClick = true;
    (*pointers_)[touch.fingerId] = data;
    Raycast(*data);
    data->pointerPressRaycast = data->pointerCurrentRaycast;
    GameObject* hit = data->pointerCurrentRaycast.object();
    data->rawPointerPress = Ref<GameObject>(hit);

    // A press on something that cannot be selected, or on nothing, passes null and so clears the
    // selection.
    SetSelected(ExecuteEvents::GetEventHandler<ISelectHandler>(hit));
    data->pointerClick = Ref<GameObject>(ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit));
    data->pointerDrag = Ref<GameObject>(ExecuteEvents::GetEventHandler<IDragHandler>(hit));
    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(hit, *data);
    // Without a down handler the click handler counts as pressed, so it is the one sent the up
    // event.
    data->pointerPress = Ref<GameObject>(pressed ? pressed : data->pointerClick.get());
    if (GameObject* drag = data->pointerDrag.get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(drag, *data);
}

void EventSystem::Move(const Pointer& data, const Touch& touch) {
    data->delta = touch.position - data->position;
    data->position = touch.position;
    // With a threshold of 10, a press at (100, 100) moved to (106, 108) is exactly 10 away and
    // counts as past it. Coming back does not make the click possible again.
    const bool pastThreshold = glm::length(data->position - data->pressPosition) >= dragThreshold;
    if (pastThreshold) data->eligibleForClick = false;

    GameObject* drag = data->pointerDrag.get();
    const bool moving = data->delta != Vec2(0.0f);
    // A resting finger starts no drag. When the threshold is waived, the first movement of any
    // size does.
    if (drag && !data->dragging && moving && (pastThreshold || !data->useDragThreshold)) {
        data->dragging = true;
        data->eligibleForClick = false;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, *data);
        // A button inside a scrolling list gets its up event as the list takes over. Clearing
        // pointerPress keeps Release from sending a second one.
        if (GameObject* pressed = data->pointerPress.get(); pressed && pressed != drag) {
            ExecuteEvents::Execute<IPointerUpHandler>(pressed, *data);
            data->pointerPress.reset();
        }
    }
    // The begin or up handler may have destroyed the dragged object, so the handle is read again.
    drag = data->pointerDrag.get();
    if (data->dragging && !drag) data->dragging = false;  // the dragged object is gone
    if (data->dragging && moving) ExecuteEvents::Execute<IDragHandler>(drag, *data);
}

void EventSystem::Release(const Pointer& data, bool cancelled) {
    // Erased before any handler runs, so a handler that disables the system does not get this
    // pointer released twice.
    pointers_->erase(data->pointerId);
    Raycast(*data);
    if (GameObject* pressed = data->pointerPress.get())
        ExecuteEvents::Execute<IPointerUpHandler>(pressed, *data);
    GameObject* clickHandler =
        ExecuteEvents::GetEventHandler<IPointerClickHandler>(data->pointerCurrentRaycast.object());
    // The click needs the same handler at press and release. Pressing a button's label and letting
    // go on its icon still clicks, as both lead up to the button.
    if (!cancelled && data->eligibleForClick && clickHandler &&
        clickHandler == data->pointerClick.get())
        ExecuteEvents::Execute<IPointerClickHandler>(clickHandler, *data);
    // A cancelled drag gets its end event too; only the click is withheld.
    if (GameObject* drag = data->pointerDrag.get(); drag && data->dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, *data);
    data->dragging = false;
    data->pointerPress.reset();
    data->pointerDrag.reset();
}

}  // namespace engine
