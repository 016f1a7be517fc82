#include "meta/reward/reward_data.h"

#include "meta/car/record_fields.h"

namespace tempolane {

RewardData RewardData::RollCopy(const RewardData& data) {
    RewardData copy = data;
    copy.carId = -1;
    return copy;
}

std::vector<RewardData> RewardData::RollCopies(const std::vector<RewardData>& rows) {
    std::vector<RewardData> copies;
    copies.reserve(rows.size());
    for (const RewardData& row : rows) copies.push_back(RollCopy(row));
    return copies;
}

RewardData RewardData::FromJson(const engine::Json& object, std::string_view where) {
    using namespace record;
    RewardData row;
    row.type = ReadInt(object, "type", 0, where);
    row.name = ReadString(object, "name", where);
    row.desc = ReadString(object, "desc", where);
    row.countMin = ReadInt(object, "countMin", 0, where);
    row.countMax = ReadInt(object, "countMax", 0, where);
    row.icon = ReadString(object, "icon", where);
    row.carId = ReadInt(object, "carId", -1, where);
    row.cWeight = ReadInt(object, "cWeight", 0, where);
    row.bWeight = ReadInt(object, "bWeight", 0, where);
    row.aWeight = ReadInt(object, "aWeight", 0, where);
    row.sWeight = ReadInt(object, "sWeight", 0, where);
    return row;
}

}  // namespace tempolane
