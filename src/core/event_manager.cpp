/*
 * Routes each dispatch by event name and argument type. Add wraps a listener in a type check,
 * connects it to the event's signal and records it in a parallel list, which serves removal,
 * counting and the check for takers. Walk invokes the signal and afterwards prunes the entries
 * whose connection has ended. An event whose last entry is removed or pruned leaves the map as
 * well.
 */
#include "core/event_manager.h"

#include <algorithm>

#include "core/game_context.h"
#include "engine/log/contain.h"
#include "engine/log/log.h"

namespace tempolane {

ListenerId EventBus::AddListener(std::string_view eventType, CallBack callBack,
                                 const engine::Object* owner) {
    // typeid(void) marks the listeners without an argument; no argument can have that type, so the
    // two kinds never mix.
    return Add(
        eventType, typeid(void), [cb = std::move(callBack)](const void*) { cb(); }, owner);
}

ListenerId EventBus::Add(std::string_view eventType, std::type_index kind,
                         std::function<void(const void*)> call, const engine::Object* owner) {
    auto it = eventDic_.find(eventType);
    if (it == eventDic_.end())
        it = eventDic_.emplace(std::string(eventType), std::make_shared<Event>()).first;
    Event& event = *it->second;
    // Contained here rather than by the signal, so the log line names the event.
    auto listener = [kind, call = std::move(call), who = "EventBus \"" + it->first + "\""](
                        std::type_index argKind, const void* arg) {
        // The typed wrapper casts arg without checking it, so this comparison is what keeps the
        // cast valid.
        if (argKind == kind) engine::RunContained(who, [&] { call(arg); });
    };
    engine::ConnectionId connection = event.signal.Connect(owner, std::move(listener));
    ListenerId id = nextId_++;
    event.listeners.push_back({id, connection, kind});
    return id;
}

void EventBus::RemoveListener(std::string_view eventType, ListenerId id) {
    auto it = eventDic_.find(eventType);
    if (it == eventDic_.end()) {
        engine::Log::Warning("当前系统未注册该事件:" + std::string(eventType));
        return;
    }
    Event& event = *it->second;
    auto found = std::find_if(event.listeners.begin(), event.listeners.end(),
                              [id](const Event::Entry& e) { return e.id == id; });
    // An id that is no longer listed, perhaps pruned with its owner, is passed over silently; only
    // an unknown event name is logged.
    if (found != event.listeners.end()) {
        event.signal.Disconnect(found->connection);
        event.listeners.erase(found);
    }
    if (event.listeners.empty()) eventDic_.erase(it);
}

void EventBus::Dispatch(std::string_view eventType) {
    Walk(eventType, typeid(void), nullptr);
}

void EventBus::Walk(std::string_view eventType, std::type_index kind, const void* arg) {
    auto it = eventDic_.find(eventType);
    if (it == eventDic_.end()) {
        engine::Log::Warning("当前事件系统不包含该事件:" + std::string(eventType));
        return;
    }
    // A listener may remove the event while the signal runs, which would leave `it` and its key
    // dangling, so the name is copied first.
    const std::string name = it->first;
    std::shared_ptr<Event> event = it->second;
    WarnIfNobodyTakes(name, *event, kind);
    event->signal.Invoke(kind, arg);
    DropDeadOwners(name);
}

void EventBus::WarnIfNobodyTakes(const std::string& eventType, const Event& event,
                                 std::type_index kind) {
    bool taken = std::any_of(event.listeners.begin(), event.listeners.end(),
                             [kind](const Event::Entry& e) { return e.kind == kind; });
    // The pair is recorded only when nobody takes the type; emplace reports false for a repeat,
    // which keeps later dispatches quiet.
    if (taken || !warnedKinds_.emplace(eventType, kind).second) return;
    engine::Log::Warning("EventBus: no listener of \"" + eventType + "\" takes " +
                         (kind == typeid(void)
                              ? std::string("no argument")
                              : "an argument of type " + std::string(kind.name())) +
                         "; the dispatch reaches nobody");
}

void EventBus::DropDeadOwners(const std::string& eventType) {
    // Looked up afresh, since the listeners just run may have erased the event.
    auto it = eventDic_.find(eventType);
    if (it == eventDic_.end()) return;
    Event& event = *it->second;
    // RemoveListener shrinks both sides together, so a difference, say 3 entries against 2
    // connections, comes from a dead owner.
    if (event.signal.listenerCount() == event.listeners.size()) return;  // nobody died
    std::erase_if(event.listeners, [&event](const Event::Entry& e) {
        return !event.signal.IsConnected(e.connection);
    });
    if (event.listeners.empty()) eventDic_.erase(it);
}

bool EventBus::HasEvent(std::string_view eventType) const {
    return eventDic_.count(eventType) > 0;
}

// Counts entries, so a listener whose owner has died is still included until the next dispatch of
// its event.
size_t EventBus::ListenerCount(std::string_view eventType) const {
    auto it = eventDic_.find(eventType);
    return it == eventDic_.end() ? 0 : it->second->listeners.size();
}

EventBus& EventManager::Bus() {
    return GameContext::Current().Get<EventBus>();
}

}  // namespace tempolane
