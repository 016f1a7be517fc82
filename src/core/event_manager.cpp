#include "core/event_manager.h"

#include <algorithm>

#include "core/game_context.h"
#include "engine/log/contain.h"
#include "engine/log/log.h"

namespace tempolane {

ListenerId EventBus::AddListener(std::string_view eventType, CallBack callBack,
                                 const engine::Object* owner) {
    return Add(
        eventType, typeid(void), [cb = std::move(callBack)](const void*) { cb(); }, owner);
}

ListenerId EventBus::Add(std::string_view eventType, std::type_index kind,
                         std::function<void(const void*)> call, const engine::Object* owner) {
    ListenerId id = nextId_++;
    auto it = eventDic_.find(eventType);
    if (it == eventDic_.end())
        it = eventDic_.emplace(std::string(eventType), std::vector<Listener>{}).first;
    it->second.push_back(
        {id, kind, std::move(call), owner ? owner->id() : engine::ObjectId{}, owner != nullptr});
    return id;
}

void EventBus::RemoveListener(std::string_view eventType, ListenerId id) {
    auto it = eventDic_.find(eventType);
    if (it == eventDic_.end()) {
        engine::Log::Warning("当前系统未注册该事件:" + std::string(eventType));
        return;
    }
    auto& list = it->second;
    auto found =
        std::find_if(list.begin(), list.end(), [id](const Listener& l) { return l.id == id; });
    if (found != list.end()) list.erase(found);
    if (list.empty()) eventDic_.erase(it);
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
    std::string name = it->first;
    // Walk a copy of the ids: listeners may add or remove listeners meanwhile.
    std::vector<ListenerId> ids;
    for (const auto& l : it->second)
        if (l.kind == kind) ids.push_back(l.id);
    if (ids.empty() && warnedKinds_.emplace(name, kind).second)
        engine::Log::Warning("EventBus: no listener of \"" + name + "\" takes " +
                             (kind == typeid(void)
                                  ? std::string("no argument")
                                  : "an argument of type " + std::string(kind.name())) +
                             "; the dispatch reaches nobody");
    for (ListenerId id : ids) {
        auto current = eventDic_.find(name);
        if (current == eventDic_.end()) break;
        auto& list = current->second;
        auto l =
            std::find_if(list.begin(), list.end(), [id](const Listener& x) { return x.id == id; });
        if (l == list.end()) continue;
        if (l->hasOwner && !engine::Object::Resolve(l->owner)) continue;
        auto call = l->call;  // the listener may remove itself
        engine::RunContained("EventBus \"" + name + "\"", [&] { call(arg); });
    }
    DropDeadOwners(name);
}

void EventBus::DropDeadOwners(const std::string& eventType) {
    auto it = eventDic_.find(eventType);
    if (it == eventDic_.end()) return;
    std::erase_if(it->second, [](const Listener& l) {
        return l.hasOwner && !engine::Object::Resolve(l.owner);
    });
    if (it->second.empty()) eventDic_.erase(it);
}

bool EventBus::HasEvent(std::string_view eventType) const {
    return eventDic_.count(eventType) > 0;
}

size_t EventBus::ListenerCount(std::string_view eventType) const {
    auto it = eventDic_.find(eventType);
    return it == eventDic_.end() ? 0 : it->second.size();
}

EventBus& EventManager::Bus() {
    return GameContext::Current().Get<EventBus>();
}

}  // namespace tempolane
