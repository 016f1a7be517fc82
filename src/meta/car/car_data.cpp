/*
 * Copies one car-list element into a record, field by field, with 0 or the text default for what
 * is absent.
 */
#include "meta/car/car_data.h"

namespace tempolane {

CarData CarData::From(const engine::Fields& fields) {
    // The progress fields keep their initial values here, so a fresh record counts as locked.
    CarData car;
    car.id = fields.Int("id", 0);
    car.carName = fields.Text("carName");
    car.carIcon = fields.Text("carIcon");
    car.carModel = fields.Text("carModel");
    car.carLevel = fields.Text("carLevel");
    car.needCard = fields.Int("needCard", 0);
    car.totalOil = fields.Int("totalOil", 0);
    car.HPBuffs = fields.Int("HPBuffs", 0);
    car.coinBuffs = fields.Float("coinBuffs", 0.0f);
    car.notesBuffs = fields.Float("notesBuffs", 0.0f);
    car.desc = fields.Text("desc");
    car.tips = fields.Text("tips");
    return car;
}

}  // namespace tempolane
