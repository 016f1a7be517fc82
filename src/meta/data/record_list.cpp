/*
 * Walks a JSON array in file order and hands each element to one of two callbacks, so the caller
 * decides what a bad element costs. A separate check against a set the caller owns tells a first
 * id from a repeat.
 */
#include "meta/data/record_list.h"

namespace tempolane {

bool FirstWithId(std::set<int>& seen, int id, std::string_view file) {
    if (seen.insert(id).second) return true;
    engine::Log::Warning(std::string(file) + ": id " + std::to_string(id) +
                         " is repeated; the first record with it is kept");
    return false;
}

bool ForEachRecord(std::string_view text, std::string_view file,
                   const std::function<void(const engine::Fields&)>& record,
                   const std::function<void(size_t)>& other) {
    // The parsed document is local to this call, so a callback must copy whatever it keeps.
    std::optional<engine::Json> parsed = engine::ParseJson(text, file);
    if (!parsed) return false;
    if (!parsed->is_array()) {
        engine::Log::Error(std::string(file) + " must hold a JSON array of records; it holds " +
                           parsed->type_name());
        return false;
    }
    for (size_t i = 0; i < parsed->size(); ++i) {
        const engine::Json& element = (*parsed)[i];
        if (element.is_object())
            record(engine::Fields(element, std::string(file) + ", element " + std::to_string(i)));
        else
            other(i);
    }
    // An empty array also ends here, with neither callback called.
    return true;
}

}  // namespace tempolane
