/*
 * Fills reward rows from a data file's fields and makes the copies that rolls work on, in the
 * order of the source rows.
 */
#include "meta/reward/reward_data.h"

namespace tempolane {

RewardData RewardData::RollCopy(const RewardData& data) {
    RewardData copy = data;
    // Only the copy changes: a row written with car 7 rolls as -1, for random locked cars, while
    // the source row keeps its 7.
    copy.carId = -1;
    return copy;
}

std::vector<RewardData> RewardData::RollCopies(const std::vector<RewardData>& rows) {
    std::vector<RewardData> copies;
    copies.reserve(rows.size());
    for (const RewardData& row : rows) copies.push_back(RollCopy(row));
    return copies;
}

RewardData RewardData::From(const engine::Fields& fields) {
    RewardData row;
    row.type = fields.Int("type", 0);
    row.name = fields.Text("name");
    row.desc = fields.Text("desc");
    row.countMin = fields.Int("countMin", 0);
    row.countMax = fields.Int("countMax", 0);
    row.icon = fields.Text("icon");
    row.carId = fields.Int("carId", -1);
    row.cWeight = fields.Int("cWeight", 0);
    row.bWeight = fields.Int("bWeight", 0);
    row.aWeight = fields.Int("aWeight", 0);
    row.sWeight = fields.Int("sWeight", 0);
    return row;
}

}  // namespace tempolane
