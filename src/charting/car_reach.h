#pragma once
// How wide the car and the objects on the road are, in world units. The car and
// note templates are checked against these numbers and the car-path model
// (car_path.h) is built from them, so that a chart asks only what the car can do.
//
// Rows put their keys 1.5 apart, and a trap beside a row sits 3.5 from its nearest
// note. Centred on a row of three keys the car takes all of them
// (car + note half-widths > 1.5), while a trap beside a row stays clear
// (car + trap half-widths < 3.5). Gates span the road, so the car always passes one.

namespace tempolane::charting::reach {

inline constexpr float kRowSpacing = 1.5f;  // lateral step between the entries of a row
inline constexpr float kTrapBeside = 3.5f;  // a trap's distance from its row's nearest note
inline constexpr float kSteerRange = 3.0f;  // the car's lateral range either side of the centre

inline constexpr float kCarHalfWidth = 1.0f;
inline constexpr float kCarHalfLength = 1.0f;
inline constexpr float kNoteHalfWidth = 0.75f;  // notes, moving notes and coins
inline constexpr float kTrapHalfWidth = 0.75f;
inline constexpr float kGateHalfWidth = 5.0f;
inline constexpr float kObjectHalfLength = 0.5f;  // every road object along the road

// The farthest the car's centre may be from an object's centre and still touch it.
inline constexpr float kNoteReach = kCarHalfWidth + kNoteHalfWidth;
inline constexpr float kTrapReach = kCarHalfWidth + kTrapHalfWidth;

static_assert(kNoteReach > kRowSpacing, "centred on a row of three keys, the car takes all");
static_assert(kTrapReach < kTrapBeside, "a trap beside its row stays clear of the row");
static_assert(kGateHalfWidth > kSteerRange + kRowSpacing, "no car position misses a gate");

}  // namespace tempolane::charting::reach
