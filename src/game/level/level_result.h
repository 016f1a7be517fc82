#pragma once
// How a level's hits grade: the share of counted objects hit, and the stars
// it earns. The HUD's progress bar and the result screen both use these.

namespace tempolane::level {

inline constexpr float kStarThresholds[3] = {0.15f, 0.55f, 0.95f};

// cur / total; 0 when the chart has nothing that counts (never NaN or infinite).
inline float HitRatio(int cur, int total) {
    return total > 0 ? static_cast<float>(cur) / static_cast<float>(total) : 0.0f;
}

// One star for each threshold the ratio is strictly above.
inline int StarsFor(int cur, int total) {
    float ratio = HitRatio(cur, total);
    int stars = 0;
    for (float threshold : kStarThresholds)
        if (ratio > threshold) ++stars;
    return stars;
}

}  // namespace tempolane::level
