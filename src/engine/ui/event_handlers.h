#pragma once
// The handler interfaces that components implement to receive pointer and
// selection events, and ExecuteEvents, which delivers an event to an object:
//
//   class Row : public ComponentOf<Row>, public IPointerClickHandler {
//       void OnPointerClick(PointerEventData& data) override {
//           for (const RaycastResult& hit : data.raycastResults)        // pass it on
//               if (hit.object() != gameObject())
//                   ExecuteEvents::Execute<IPointerClickHandler>(hit.object(), data);
//       }
//   };
//
// Only components that are active and enabled receive events.

#include <exception>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/ui/event_data.h"

namespace engine {

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
// Sent at the press to the object that would be dragged, before any drag starts.
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
struct ISelectHandler {
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(BaseEventData& data) = 0;
};
struct IDeselectHandler {
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(BaseEventData& data) = 0;
};
// "Activate": a button treats it as a click.
struct ISubmitHandler {
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit(BaseEventData& data) = 0;
};

namespace ui_detail {
inline void Call(IPointerDownHandler& h, PointerEventData& d) {
    h.OnPointerDown(d);
}
inline void Call(IPointerUpHandler& h, PointerEventData& d) {
    h.OnPointerUp(d);
}
inline void Call(IPointerClickHandler& h, PointerEventData& d) {
    h.OnPointerClick(d);
}
inline void Call(IInitializePotentialDragHandler& h, PointerEventData& d) {
    h.OnInitializePotentialDrag(d);
}
inline void Call(IBeginDragHandler& h, PointerEventData& d) {
    h.OnBeginDrag(d);
}
inline void Call(IDragHandler& h, PointerEventData& d) {
    h.OnDrag(d);
}
inline void Call(IEndDragHandler& h, PointerEventData& d) {
    h.OnEndDrag(d);
}
inline void Call(ISelectHandler& h, BaseEventData& d) {
    h.OnSelect(d);
}
inline void Call(IDeselectHandler& h, BaseEventData& d) {
    h.OnDeselect(d);
}
inline void Call(ISubmitHandler& h, BaseEventData& d) {
    h.OnSubmit(d);
}
// Logs a handler that threw; the event goes on to the other handlers.
void ReportThrow(const GameObject& object, const char* what);
}  // namespace ui_detail

struct ExecuteEvents {
    // True when `object` has an active, enabled component that handles H.
    template <class H>
    static bool CanHandle(const GameObject* object) {
        if (!object) return false;
        for (size_t i = 0; i < object->componentCount(); ++i) {
            Component* c = object->component(i);
            if (dynamic_cast<H*>(c) && c->isActiveAndEnabled()) return true;
        }
        return false;
    }

    // Calls every handler of H on `object` itself; true when there was one.
    template <class H, class Data>
    static bool Execute(GameObject* object, Data& data) {
        if (!object) return false;
        // Handlers may add or remove components; walk a snapshot of live handles.
        std::vector<Ref<Component>> components;
        for (size_t i = 0; i < object->componentCount(); ++i)
            if (dynamic_cast<H*>(object->component(i)))
                components.emplace_back(object->component(i));
        bool handled = false;
        for (const Ref<Component>& ref : components) {
            Component* c = ref.get();
            if (!c || !c->isActiveAndEnabled()) continue;
            handled = true;
            try {
                ui_detail::Call(*dynamic_cast<H*>(c), data);
            } catch (const std::exception& error) {
                ui_detail::ReportThrow(*object, error.what());
            } catch (...) {
                ui_detail::ReportThrow(*object, "unknown error");
            }
        }
        return handled;
    }

    // Hands a pointer event, as each handler kind H in turn, to every object
    // under the pointer except the nearest hit and `self` (a row that covers
    // its list cell passes taps to what lies beneath). Returns the objects it
    // was handed to; nothing when the event is already being passed on.
    template <class... H>
    static std::vector<GameObject*> PassThrough(const GameObject* self, PointerEventData& data) {
        std::vector<GameObject*> reached;
        if (data.passingThrough) return reached;
        data.passingThrough = true;
        std::vector<Ref<GameObject>> targets;
        const GameObject* nearest = data.pointerCurrentRaycast.object();
        for (const RaycastResult& hit : data.raycastResults)
            if (GameObject* object = hit.object(); object && object != nearest && object != self)
                targets.emplace_back(object);
        for (const Ref<GameObject>& target : targets)
            if (GameObject* object = target.get()) {
                (Execute<H>(object, data), ...);
                reached.push_back(object);
            }
        data.passingThrough = false;
        return reached;
    }

    // The first object from `object` up the parent chain that handles H, or null.
    template <class H>
    static GameObject* GetEventHandler(GameObject* object) {
        for (GameObject* o = object; o; o = o->parent())
            if (CanHandle<H>(o)) return o;
        return nullptr;
    }

    // Delivers to the first object up the chain that handles H; returns it, or null.
    template <class H, class Data>
    static GameObject* ExecuteHierarchy(GameObject* object, Data& data) {
        GameObject* target = GetEventHandler<H>(object);
        if (target) Execute<H>(target, data);
        return target;
    }
};

}  // namespace engine
