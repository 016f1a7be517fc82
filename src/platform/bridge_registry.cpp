/*
 * Keeps one process-wide, mutex-guarded map from class names to factories and builds objects from
 * it. Has and Create both go through Find, which hands out a copy of the factory, so no factory
 * runs while the map is locked.
 */
#include "platform/bridge_registry.h"

#include <exception>
#include <map>
#include <mutex>

#include "engine/log/log.h"
#include "platform/brisol_sdk.h"
#include "platform/pay_result.h"

namespace tempolane {
namespace {

struct Table {
    Table() {
        factories[BrisolSdk::PAY_RESULT_CLASS_NAME] = [](bool) {
            return std::make_unique<BrisolSdkPayResult>();
        };
        factories[BrisolSdk::GIFT_RESULT_CLASS_NAME] = [](bool) {
            return std::make_unique<BrisolSdkGiftResult>();
        };
    }
    std::mutex mutex;
    // The transparent comparison lets a string_view be looked up without building a std::string.
    std::map<std::string, BridgeRegistry::Factory, std::less<>> factories;
};

Table& TheTable() {
    // Built on the first call, so registering from another file's static initialiser works
    // whatever the initialisation order.
    static Table table;
    return table;
}

}  // namespace

void BridgeRegistry::Register(std::string name, Factory factory) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    table.factories[std::move(name)] = std::move(factory);
}

void BridgeRegistry::Unregister(std::string_view name) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    if (auto it = table.factories.find(name); it != table.factories.end())
        table.factories.erase(it);
}

bool BridgeRegistry::Has(std::string_view name) {
    // An entry holding an empty factory counts as absent, just as it does in Create.
    return static_cast<bool>(Find(name));
}

BridgeRegistry::Factory BridgeRegistry::Find(std::string_view name) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto it = table.factories.find(name);
    return it == table.factories.end() ? Factory{} : it->second;
}

std::unique_ptr<BridgeObject> BridgeRegistry::Create(std::string_view name, bool sdkOn) {
    // The lock is already released here, so a factory may itself use the registry without
    // deadlocking. The copy also stays valid if the name is unregistered meanwhile.
    Factory factory = Find(name);
    if (!factory) return nullptr;
    try {
        return factory(sdkOn);
    } catch (const std::exception& e) {
        engine::Log::Error("BridgeRegistry: making " + std::string(name) + " failed: " + e.what());
    } catch (...) {
        engine::Log::Error("BridgeRegistry: making " + std::string(name) + " failed");
    }
    return nullptr;
}

}  // namespace tempolane
