#pragma once
// The event bus: named events with listeners of two kinds, those that take
// nothing and those that take one argument of a given type. A dispatch calls
// only the listeners of its own kind, in the order they were added.
// A listener added during a dispatch is called from the next dispatch on; one
// removed during a dispatch is not called any more; one that throws is logged
// and the others still run. A text argument is a text: a literal or a view
// reaches the std::string listeners. A dispatch whose argument type no
// listener of the event takes is warned once per event and type.
//
// Each event is one engine::Signal: every listener hears every dispatch of
// its event, with the argument's type, and answers only to its own type, so
// the order of the two kinds stays the order they were added in.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/signal.h"

namespace tempolane {

using CallBack = std::function<void()>;
template <class T>
using CallBackOf = std::function<void(const T&)>;
using ListenerId = uint64_t;

class EventBus {
  public:
    // An owner, when given, ends the listener's life with its own: a listener
    // whose owner was destroyed is skipped and dropped.
    ListenerId AddListener(std::string_view eventType, CallBack callBack,
                           const engine::Object* owner = nullptr);
    template <class T>
    ListenerId AddListener(std::string_view eventType, CallBackOf<T> callBack,
                           const engine::Object* owner = nullptr) {
        return Add(
            eventType, typeid(T),
            [cb = std::move(callBack)](const void* arg) { cb(*static_cast<const T*>(arg)); },
            owner);
    }
    void RemoveListener(std::string_view eventType, ListenerId id);

    void Dispatch(std::string_view eventType);
    template <class T>
    void Dispatch(std::string_view eventType, const T& parameter) {
        if constexpr (std::is_convertible_v<const T&, std::string_view> &&
                      !std::is_same_v<T, std::string>) {
            const std::string text{std::string_view(parameter)};
            Walk(eventType, typeid(std::string), &text);
        } else {
            Walk(eventType, typeid(T), &parameter);
        }
    }

    bool HasEvent(std::string_view eventType) const;
    size_t ListenerCount(std::string_view eventType) const;

  private:
    // The signal of one event, with the bus's id and the argument type of
    // each listener, in the order they were added.
    struct Event {
        struct Entry {
            ListenerId id;
            engine::ConnectionId connection;
            std::type_index kind;
        };
        engine::Signal<std::type_index, const void*> signal;
        std::vector<Entry> listeners;
    };
    ListenerId Add(std::string_view eventType, std::type_index kind,
                   std::function<void(const void*)> call, const engine::Object* owner);
    void Walk(std::string_view eventType, std::type_index kind, const void* arg);
    void WarnIfNobodyTakes(const std::string& eventType, const Event& event, std::type_index kind);
    // Forgets the listeners whose owner died; an event left with none goes.
    void DropDeadOwners(const std::string& eventType);

    // Shared, so a dispatch keeps its event alive while listeners remove it.
    std::map<std::string, std::shared_ptr<Event>, std::less<>> eventDic_;
    // (event, argument type) pairs already warned about having no listener.
    std::set<std::pair<std::string, std::type_index>> warnedKinds_;
    ListenerId nextId_ = 1;
};

// The game's bus, reached statically as its code expects.
class EventManager {
  public:
    static EventBus& Bus();
    static ListenerId AddListener(std::string_view eventType, CallBack callBack,
                                  const engine::Object* owner = nullptr) {
        return Bus().AddListener(eventType, std::move(callBack), owner);
    }
    template <class T>
    static ListenerId AddListener(std::string_view eventType, CallBackOf<T> callBack,
                                  const engine::Object* owner = nullptr) {
        return Bus().AddListener<T>(eventType, std::move(callBack), owner);
    }
    static void RemoveListener(std::string_view eventType, ListenerId id) {
        Bus().RemoveListener(eventType, id);
    }
    static void Dispatch(std::string_view eventType) { Bus().Dispatch(eventType); }
    template <class T>
    static void Dispatch(std::string_view eventType, const T& parameter) {
        Bus().Dispatch(eventType, parameter);
    }
};

}  // namespace tempolane
