#include "meta/car/car_data.h"

#include "engine/log/log.h"
#include "meta/car/record_fields.h"

namespace tempolane {

CarData CarData::FromJson(const engine::Json& object, std::string_view where) {
    using namespace record;
    CarData car;
    car.id = ReadInt(object, "id", 0, where);
    car.carName = ReadString(object, "carName", where);
    car.carIcon = ReadString(object, "carIcon", where);
    car.carModel = ReadString(object, "carModel", where);
    car.carLevel = ReadString(object, "carLevel", where);
    car.needCard = ReadInt(object, "needCard", 0, where);
    car.totalOil = ReadInt(object, "totalOil", 0, where);
    car.HPBuffs = ReadInt(object, "HPBuffs", 0, where);
    car.coinBuffs = ReadFloat(object, "coinBuffs", 0.0f, where);
    car.notesBuffs = ReadFloat(object, "notesBuffs", 0.0f, where);
    car.desc = ReadString(object, "desc", where);
    car.tips = ReadString(object, "tips", where);
    return car;
}

std::vector<CarData> ParseCarList(std::string_view text) {
    std::optional<engine::Json> parsed = engine::ParseJson(text, "CarList.json");
    if (!parsed) return {};
    if (!parsed->is_array()) {
        engine::Log::Error("CarList.json must hold a JSON array of cars; it holds " +
                           std::string(parsed->type_name()));
        return {};
    }
    std::vector<CarData> cars;
    for (size_t i = 0; i < parsed->size(); ++i) {
        const engine::Json& element = (*parsed)[i];
        std::string where = "CarList.json, element " + std::to_string(i);
        if (!element.is_object()) {
            engine::Log::Error(where + " is not an object; it is skipped");
            continue;
        }
        cars.push_back(CarData::FromJson(element, where));
    }
    return cars;
}

}  // namespace tempolane
