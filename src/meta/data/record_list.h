#pragma once
// The data files that list records (the car list, the shop list, the song
// list): a JSON array of objects, each read through the field reader. A bad
// member costs only itself, a bad element only itself, and a repeated id keeps
// the first record, so one mistake never drops the rest of the file.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_manager.h"
#include "engine/json/fields.h"
#include "engine/log/log.h"

namespace tempolane {

// Calls `record` with each object element (its Fields name `file` and the
// element's position) and `other` with the position of every other element;
// false, logged, when the text is not a JSON array.
bool ForEachRecord(std::string_view text, std::string_view file,
                   const std::function<void(const engine::Fields&)>& record,
                   const std::function<void(size_t)>& other);

// True for the first record with `id`; false, with a warning, for a repeat.
bool FirstWithId(std::set<int>& seen, int id, std::string_view file);

// Removes every record whose id an earlier one already has.
template <class T>
void DropRepeatedIds(std::vector<T>& records, std::string_view file) {
    std::set<int> seen;
    std::erase_if(records, [&](const T& record) { return !FirstWithId(seen, record.id, file); });
}

// The records of a list text, built by T::From(fields), in file order. An
// element that is not an object is skipped with an error.
template <class T>
std::vector<T> ParseRecordList(std::string_view text, std::string_view file) {
    std::vector<T> records;
    ForEachRecord(
        text, file, [&](const engine::Fields& fields) { records.push_back(T::From(fields)); },
        [&](size_t i) {
            engine::Log::Error(std::string(file) + ", element " + std::to_string(i) +
                               " is not an object; it is skipped");
        });
    DropRepeatedIds(records, file);
    return records;
}

// Loads the list at `address` through the scene's asset service and hands its
// records to `done` on the main thread; an empty list, logged as an error
// naming `owner`, when the service or the file is missing or holds no record.
template <class T>
void LoadRecordList(const char* address, std::string owner,
                    std::function<void(std::vector<T>)> done) {
    AssetManager* assets = AssetManager::Instance();
    if (!assets) {
        engine::Log::Error(owner + ": no asset service in the scene, so no " + address);
        done({});
        return;
    }
    assets->LoadAssetAsync<TextAsset>(address, [address, owner = std::move(owner),
                                                done = std::move(done)](
                                                   std::shared_ptr<TextAsset> text) {
        std::vector<T> records;
        if (text) records = ParseRecordList<T>(text->text, address);
        if (records.empty())
            engine::Log::Error(owner + ": " + address +
                               (text ? " holds no usable record" : " is missing or unreadable"));
        done(std::move(records));
    });
}

}  // namespace tempolane
