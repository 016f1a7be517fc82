#include "charting/row_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "charting/car_path.h"
#include "charting/chart_check.h"
#include "charting/note_curve.h"
#include "charting/rng.h"

namespace tempolane::charting {

namespace {

// KN and KNN put the note left of the row centre, CK and CCK right of it.
enum Shape { K, KN, KNN, CK, CCK, M, KK, KKK, KT, KKT, KTT, T, kShapeCount };

const std::vector<std::string>& ShapeKeys(int shape) {
    static const std::array<std::vector<std::string>, kShapeCount> keys = {{
        {"Key"},
        {"Key", "None"},
        {"Key", "None", "None"},
        {"Coin", "Key"},
        {"Coin", "Coin", "Key"},
        {"Move"},
        {"Key", "Key"},
        {"Key", "Key", "Key"},
        {"Key", "Trap"},
        {"Key", "Key", "Trap"},
        {"Key", "Trap", "Trap"},
        {"Trap"},
    }};
    return keys[shape];
}

using Weights = std::array<double, kShapeCount>;

// The share of counted entries the generator lets an idle car take, under the checker's goal.
constexpr double kIdleBudget = 0.12;
// Trap rows an idle car meets in the first half of a hard song, over the checker's goal.
constexpr int kWreckingRows = kIdleTrapRowsGoal + 3;

struct Level {
    double dropRate;   // rows per second in a drop
    double minGap;     // seconds between rows at the closest
    int smallestStep;  // 1 beat, 2 eighths, 4 sixteenths
    Weights calm;      // shapes in intro, verse, break and outro
    Weights hot;       // shapes in builds and drops
};

Level LevelOf(const std::string& difficulty) {
    //                  K  KN KNN  CK CCK  M  KK KKK  KT KKT KTT  T
    if (difficulty == "crazy")
        return {3.5,
                0.12,
                4,
                {30, 8, 6, 8, 5, 4, 16, 4, 10, 4, 2, 3},
                {14, 5, 4, 5, 3, 3, 20, 10, 14, 9, 6, 5}};
    if (difficulty == "hard")
        return {2.55,
                0.16,
                2,
                {36, 10, 8, 10, 6, 4, 12, 2, 8, 2, 0, 2},
                {20, 8, 6, 8, 5, 4, 18, 7, 12, 6, 3, 3}};
    return {1.4,
            0.3,
            1,
            {60, 12, 8, 12, 8, 0, 0, 0, 0, 0, 0, 0},
            {48, 12, 8, 14, 10, 5, 0, 0, 0, 0, 0, 0}};
}

// How busy each part of a song is, relative to a drop.
double Energy(const RowSection& s, int drop, double along) {
    switch (s.kind) {
        case SectionKind::Intro:
            return 0.45;
        case SectionKind::Verse:
            return 0.65;
        case SectionKind::Build:  // flat, then rising into the drop
            return along < 0.5 ? 0.65 : 0.75 + 0.6 * (along - 0.5);
        case SectionKind::Drop:
            return drop == 0 ? 1.0 : 1.06;
        case SectionKind::Break:
            return 0.38;
        case SectionKind::Outro:
            return 0.42;
    }
    return 0.5;
}

struct Candidate {
    double time;
    int priority;
};

// The lane path: where a row's centre sits across the road (before the road
// curve), following the phrasing. Far from the centre on both sides, so that
// the road asks to be steered; the rows fill in the rest.
constexpr double kNear = 2.25, kMid = 3.0, kFar = 3.75;

struct LaneSpot {
    const RowSection* section;
    double along;   // bars since the section's start
    double beat;    // beat within the bar, 0..4
    int row;        // index of the row in its section
    bool arpeggio;  // the section plays an arpeggio
};

double LaneTarget(const LaneSpot& at) {
    const int bar = static_cast<int>(at.along);
    const double side = (bar + at.section->index) % 2 == 0 ? -1 : 1;
    switch (at.section->kind) {
        case SectionKind::Intro:
        case SectionKind::Break:
        case SectionKind::Outro: {  // sustained: held for two bars on a side
            const double held = (bar / 2 + at.section->index) % 2 == 0 ? -1 : 1;
            return held * kMid;
        }
        case SectionKind::Verse: {
            if (at.arpeggio)  // zig-zag between the near and far lanes of a side
                return side * (at.row % 2 == 0 ? kNear : kFar);
            static const double steps[4] = {kNear, kMid, kFar, kMid};  // a step each beat
            return side * steps[static_cast<int>(at.beat) % 4];
        }
        case SectionKind::Build: {  // a sweep across the road each bar, back and forth
            const double u = at.along - bar;
            return side * (-kFar + 2 * kFar * u);
        }
        case SectionKind::Drop:  // wide alternations
            return (at.row % 2 == 0 ? -1 : 1) * side * kMid;
    }
    return 0;
}

// One way to lay a shape out: coins before it shift it right, and coins after
// it or empty slots shift it left, by half a step each.
std::vector<std::vector<std::string>> Shifted(const std::vector<std::string>& shape,
                                              bool coinTrail) {
    std::vector<std::vector<std::string>> out;
    for (int before = 0; before <= 5; ++before)
        for (int after = 0; after <= (coinTrail ? 2 : 0); ++after)
            for (int none = 0; none <= 6; ++none) {
                if (before > 0 && (after > 0 || none > 0)) continue;
                std::vector<std::string> keys(before, "Coin");
                keys.insert(keys.end(), shape.begin(), shape.end());
                keys.insert(keys.end(), after, "Coin");
                keys.insert(keys.end(), none, "None");
                out.push_back(std::move(keys));
            }
    return out;
}

class Deriver {
  public:
    Deriver(const RowSource& song, const std::string& difficulty, uint64_t seed)
        : song_(song), level_(LevelOf(difficulty)), rng_(seed), wrecks_(difficulty != "easy") {
        for (int c = 0; c < kCurveCount; ++c) states_[c] = StartState();
    }

    Chart Run() {
        int drop = 0;
        std::vector<std::pair<double, const RowSection*>> times;
        for (size_t i = 0; i < song_.sections.size(); ++i) {
            const RowSection& s = song_.sections[i];
            for (double t : Pick(s, drop)) times.push_back({t, &s});
            if (s.kind == SectionKind::Drop) ++drop;
        }
        int row = 0;
        for (size_t i = 0; i < times.size(); ++i) {
            double next = i + 1 < times.size() ? times[i + 1].first : 1e9;
            double previous = i > 0 ? times[i - 1].first : -1e9;
            const RowSection& s = *times[i].second;
            row = i > 0 && times[i - 1].second == &s ? row + 1 : 0;
            LaneSpot spot{&s, song_.grid.BarsInto(s, times[i].first), BeatInBar(times[i].first),
                          row, s.arpeggio};
            Place(times[i].first, spot, times[i].first - previous, next - times[i].first,
                  i > 0 && std::fabs(times[i].first - s.start) < 1e-3);
        }
        return chart_;
    }

  private:
    double BeatInBar(double t) const {
        double pos = song_.grid.Position(t);
        return pos - 4 * std::floor(pos / 4 + 1e-9);
    }
    static bool Near(double x, double grid) {
        double r = x / grid;
        return std::fabs(r - std::round(r)) < 1e-3;
    }

    // How much a row on this onset is wanted; 0: never.
    int Priority(double t, unsigned mask) const {
        double b = BeatInBar(t);
        if (Near(b, 4.0)) return 8;
        if (Near(b, 2.0)) return mask & (kKick | kSnare | kLead) ? 7 : 6;
        if (Near(b, 1.0)) return mask & (kKick | kSnare | kLead) ? 6 : 5;
        if (mask & kPulse) return 5;
        if (level_.smallestStep < 2) return 0;
        if (Near(b, 0.5)) return mask & kLead ? 4 : mask & (kKick | kSnare) ? 3 : 2;
        if (level_.smallestStep < 4) return 0;
        return mask & (kLead | kSnare | kKick) ? 1 : 0;
    }

    // The times of one section's rows, bar by bar, as many as its energy asks.
    std::vector<double> Pick(const RowSection& s, int drop) {
        std::vector<double> out;
        double carry = 0.5;
        for (int b = 0; b < s.bars; ++b) {
            const auto [from, to, barSeconds] = song_.grid.Bar(s, b);
            double along = (b + 0.5) / s.bars;
            carry += level_.dropRate * Energy(s, drop, along) * barSeconds;
            int want = static_cast<int>(carry);
            carry -= want;
            std::vector<Candidate> c;
            for (auto it = song_.onsets.lower_bound(std::llround(from * 1000));
                 it != song_.onsets.end() && it->first < std::llround(to * 1000); ++it) {
                double t = it->first / 1000.0;
                int p = Priority(t, it->second);
                if (p > 0) c.push_back({t, p});
            }
            std::stable_sort(c.begin(), c.end(), [](const Candidate& x, const Candidate& y) {
                return x.priority > y.priority;
            });
            std::vector<double> chosen;
            for (const Candidate& x : c) {
                if (static_cast<int>(chosen.size()) >= want) break;
                bool crowded = std::any_of(chosen.begin(), chosen.end(), [&](double t) {
                    return std::fabs(t - x.time) < level_.minGap;
                });
                if (!out.empty() && x.time - out.back() < level_.minGap) crowded = true;
                if (!crowded) chosen.push_back(x.time);
            }
            carry += want - static_cast<int>(chosen.size());
            carry = std::min(carry, 2.0);
            std::sort(chosen.begin(), chosen.end());
            out.insert(out.end(), chosen.begin(), chosen.end());
        }
        // A section after the first always opens with its gate.
        double start = std::llround(s.start * 1000) / 1000.0;
        if (s.start > song_.grid.firstBeat + 1e-6 && (out.empty() || out.front() > start + 1e-6))
            out.insert(out.begin(), start);
        return out;
    }

    int ChooseShape(const RowSection& s, double before, double after) {
        bool hot = s.kind == SectionKind::Drop || s.kind == SectionKind::Build;
        Weights w = hot ? level_.hot : level_.calm;
        // A moving note needs time to be followed and left.
        if (before < 0.4 || after < 0.4) w[M] = 0;
        // Three across needs the car lined up on the row's centre.
        if (before < 0.3) w[KKK] = w[KKT] = 0;
        return rng_.Pick(w);
    }

    // One laid-out choice for a row, and what it costs against the lane path.
    struct Option {
        ChartRow row;
        double cost = 0;
        std::array<IdleContact, kCurveCount> idle;
    };

    // Entries (empty slots aside) in the second before `ms`.
    int EntriesJustBefore(double ms) const {
        int n = 0;
        for (auto it = chart_.infoList.rbegin();
             it != chart_.infoList.rend() && it->front().time > ms - 1000; ++it)
            for (const ChartEntry& e : *it) n += ChartKeyOf(e.pressKey) != ChartKey::None;
        return n;
    }

    Option Weigh(ChartRow row, double target, double fallback) const {
        Option o;
        o.row = std::move(row);
        double centre = 0;
        int objects = 0;
        bool traps = false;
        for (int c = 0; c < kCurveCount; ++c) {
            RowLayout layout = LayOutRow(o.row, c);
            o.idle[c] = IdleAtRow(layout);
            traps = traps || !layout.traps.empty();
            if (c > 0) continue;
            const float curve = NoteCurve(o.row.front().time, 0);
            for (float x : layout.targets) centre += x - curve, ++objects;
            for (const MovingNote& m : layout.moves) centre += m.offset - curve, ++objects;
        }
        if (objects > 0) centre /= objects;
        o.cost = std::fabs(centre - target) + fallback;
        for (int c = 0; c < kCurveCount; ++c) {
            // An idle car may take a little while the song's share allows it.
            const bool spare = (idleHits_[c] + o.idle[c].hits) < kIdleBudget * (counted_ + 1);
            o.cost += o.idle[c].hits * (spare ? 0.2 : 4.0);
            if (traps) o.cost += o.idle[c].trap ? -0.5 : 0.5;  // traps stand where it drives
        }
        // Coins mark the way across: between the row before and this one.
        int coins = 0;
        for (const ChartEntry& e : o.row) coins += ChartKeyOf(e.pressKey) == ChartKey::Coin;
        if (coins > 0) {
            const bool across = std::fabs(centre - lastCentre_) >= 3;
            const bool leading = ChartKeyOf(o.row.front().pressKey) == ChartKey::Coin;
            const bool towards = leading == (lastCentre_ < centre);
            o.cost += across && towards ? -0.3 : 0.15 * coins;
        }
        return o;
    }

    // Places a row if the car can take it under every curve, simpler if not:
    // of the ways to lay it out, the one nearest the lane path that the car
    // can clear.
    void Place(double t, const LaneSpot& spot, double before, double after, bool gate) {
        const float ms = static_cast<float>(std::llround(t * 1000.0));
        const double target = LaneTarget(spot);
        std::vector<Option> options;
        auto add = [&](const std::vector<std::string>& shape, double fallback) {
            for (const auto& keys : Shifted(shape, true)) {
                ChartRow row;
                for (const std::string& k : keys) row.push_back({ms, k});
                options.push_back(Weigh(std::move(row), target, fallback));
            }
        };
        if (gate) {
            ChartRow row{{ms, Gate()}};
            options.push_back(Weigh(std::move(row), 0, 0));
        } else {
            add(ShapeKeys(ChooseShape(*spot.section, before, after)), 0);
            add({"Key"}, 3.0);
            // Hard songs wreck a car that never steers by their middle: traps
            // where it drives, spread over the first half.
            const double pace = kWreckingRows * t / (song_.length / 2);
            if (wrecks_ && WreckingRows() < kWreckingRows && WreckingRows() + 1 < pace)
                add({"Key", "Trap"}, 0.5);
        }
        std::stable_sort(options.begin(), options.end(),
                         [](const Option& a, const Option& b) { return a.cost < b.cost; });
        const int recent = EntriesJustBefore(ms);
        for (Option& o : options) {
            int entries = 0;
            for (const ChartEntry& e : o.row) entries += ChartKeyOf(e.pressKey) != ChartKey::None;
            // Gates open their sections whatever the density.
            if (!gate && recent + entries > kMaxEntriesPerSecond - 2) continue;
            std::array<CarState, kCurveCount> next;
            bool ok = true;
            for (int c = 0; c < kCurveCount && ok; ++c) {
                StepResult step = StepRow(states_[c], (ms - lastMs_) / 1000, LayOutRow(o.row, c));
                ok = step.verdict == RowVerdict::Clear;
                next[c] = std::move(step.next);
            }
            if (!ok) continue;
            states_ = std::move(next);
            lastMs_ = ms;
            Keep(o);
            return;
        }
    }

    // The fewest trap rows an idle car has met so far, over the curves.
    int WreckingRows() const { return *std::min_element(idleTraps_.begin(), idleTraps_.end()); }

    void Keep(Option& o) {
        for (int c = 0; c < kCurveCount; ++c)
            if (o.idle[c].trap && o.row.front().time - lastIdleTrap_[c] >= 250) {
                ++idleTraps_[c];
                lastIdleTrap_[c] = o.row.front().time;
            }
        for (const ChartEntry& e : o.row) counted_ += CountsForResult(ChartKeyOf(e.pressKey));
        for (int c = 0; c < kCurveCount; ++c) idleHits_[c] += o.idle[c].hits;
        RowLayout layout = LayOutRow(o.row, 0);
        if (!layout.targets.empty() || !layout.moves.empty()) {
            const float curve = NoteCurve(o.row.front().time, 0);
            double sum = 0;
            for (float x : layout.targets) sum += x - curve;
            for (const MovingNote& m : layout.moves) sum += m.offset - curve;
            lastCentre_ = sum / (layout.targets.size() + layout.moves.size());
        }
        chart_.infoList.push_back(std::move(o.row));
    }

    std::string Gate() {
        ++gates_;
        if (gates_ % 3 == 0) {  // a plain gate: the game picks the new colour
            colour_ = -1;
            return "Change";
        }
        int d;
        do d = 1 + rng_.Below(4);
        while (d - 1 == colour_);
        colour_ = d - 1;
        return "Change" + std::to_string(d);
    }

    const RowSource& song_;
    Level level_;
    Rng rng_;
    std::array<CarState, kCurveCount> states_;
    double lastMs_ = kStartTimeMs;
    Chart chart_;
    // What a car that never steers has taken so far, under each curve, of the counted entries.
    std::array<int, kCurveCount> idleHits_{};
    int counted_ = 0;
    double lastCentre_ = 0;
    bool wrecks_;
    std::array<int, kCurveCount> idleTraps_{};
    std::array<double, kCurveCount> lastIdleTrap_{-1e9, -1e9, -1e9, -1e9};
    int gates_ = 0;
    int colour_ = 0;
};

}  // namespace

double BeatGrid::Position(double t) const {
    if (beats.size() < 2) return (t - firstBeat) / beat;
    // Between two listed beats the position runs linearly; beyond them, at the nearest span.
    auto after = std::upper_bound(beats.begin(), beats.end(), t);
    size_t k = after == beats.begin() ? 0
               : after == beats.end() ? beats.size() - 2
                                      : static_cast<size_t>(after - beats.begin()) - 1;
    k = std::min(k, beats.size() - 2);
    const double span = beats[k + 1] - beats[k];
    double pos = k + (t - beats[k]) / span;
    // An onset close to a sixteenth is on it: played music is never sample-exact.
    const double sixteenth = std::round(pos * 4) / 4;
    if (std::fabs(pos - sixteenth) * span <= snapSeconds) pos = sixteenth;
    return pos;
}

BeatGrid::BarSpan BeatGrid::Bar(const RowSection& s, int bar) const {
    if (beats.size() < 2) {
        const double seconds = 4 * beat;
        const double from = s.start + bar * seconds;
        return {from, from + seconds, seconds};
    }
    auto at = [&](int index) {
        const int last = static_cast<int>(beats.size()) - 1;
        if (index <= last) return beats[std::max(index, 0)];
        return beats[last] + (index - last) * beat;
    };
    const double from = at(4 * (s.firstBar + bar)), to = at(4 * (s.firstBar + bar + 1));
    return {from, to, to - from};
}

double BeatGrid::BarsInto(const RowSection& s, double t) const {
    if (beats.size() < 2) return (t - s.start) / (4 * beat);
    return Position(t) / 4 - s.firstBar;
}

double DropRowsPerSecond(const std::string& difficulty) {
    return LevelOf(difficulty).dropRate;
}

Chart BuildRows(const RowSource& source, const std::string& difficulty, uint64_t seed) {
    return Deriver(source, difficulty, seed).Run();
}

}  // namespace tempolane::charting
