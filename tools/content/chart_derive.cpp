#include "chart_derive.h"

#include <array>
#include <cmath>
#include <map>
#include <set>

#include "chart_check.h"
#include "rng.h"

namespace tempolane::content {

namespace {

// KN and KNN put the note left of the row centre, CK and CCK right of it.
enum Shape { K, KN, KNN, KK, KKK, KT, M, CK, CCK, T, kShapeCount };

const std::vector<std::string>& ShapeKeys(int shape) {
    static const std::array<std::vector<std::string>, kShapeCount> keys = {{
        {"Key"},
        {"Key", "None"},
        {"Key", "None", "None"},
        {"Key", "Key"},
        {"Key", "Key", "Key"},
        {"Key", "Trap"},
        {"Move"},
        {"Coin", "Key"},
        {"Coin", "Coin", "Key"},
        {"Trap"},
    }};
    return keys[shape];
}

using Weights = std::array<double, kShapeCount>;

struct Level {
    double minGapBeats;  // closest two rows may be
    Weights onBeat;      // rows on a beat
    Weights offBeat;     // rows between beats
    bool offBeatRows;    // rows on lead and hat onsets between beats
    bool fastRuns;       // every eighth of the drops
};

Level LevelOf(const std::string& difficulty) {
    //                      K   KN KNN  KK KKK  KT   M  CK CCK  T
    if (difficulty == "crazy")
        return {
            0.5, {24, 8, 8, 12, 5, 18, 8, 4, 4, 9}, {40, 18, 18, 0, 0, 14, 0, 5, 5, 0}, true, true};
    if (difficulty == "hard")
        return {0.5,
                {25, 8, 8, 18, 6, 12, 10, 6, 5, 2},
                {40, 15, 15, 0, 0, 8, 0, 11, 11, 0},
                true,
                false};
    return {1.9, {70, 12, 12, 0, 0, 0, 0, 3, 3, 0}, {}, false, false};
}

enum Mask : unsigned {
    kKick = 1,
    kSnare = 2,
    kHat = 4,
    kCrash = 8,
    kLead = 16,
    kPad = 32,
    kTonal = 64,
};

unsigned MaskOf(Part p) {
    switch (p) {
        case Part::Kick:
            return kKick;
        case Part::Snare:
            return kSnare;
        case Part::Hat:
        case Part::OpenHat:
            return kHat;
        case Part::Crash:
            return kCrash;
        case Part::Lead:
            return kLead;
        case Part::Pad:
            return kPad;
        default:
            return kTonal;
    }
}

class Deriver {
  public:
    Deriver(const Composition& song, const std::string& difficulty, uint64_t seed)
        : song_(song), level_(LevelOf(difficulty)), rng_(seed) {
        for (const Note& n : song.notes) onsets_[n.time] |= MaskOf(n.part);
    }

    Chart Run() {
        for (size_t i = 0; i < song_.sections.size(); ++i) Section(song_.sections[i], i == 0);
        Repair();
        return chart_;
    }

  private:
    // Beat position of a time within its bar, and how it sits on the grid.
    double BeatInBar(double t) const {
        double pos = (t - kLeadIn) / song_.beat;
        return pos - 4 * std::floor(pos / 4 + 1e-9);
    }
    static bool Near(double x, double grid) {
        double r = x / grid;
        return std::fabs(r - std::round(r)) < 1e-3;
    }

    bool Wanted(const content::Section& s, double t, unsigned mask) const {
        double b = BeatInBar(t);
        bool strong = Near(b, 2.0);
        bool onBeat = Near(b, 1.0);
        bool eighth = Near(b, 0.5);
        bool drop = s.kind == SectionKind::Drop;
        if (!level_.offBeatRows) return strong && (mask & (kKick | kPad | kLead | kCrash));
        if (onBeat && (mask & (kKick | kSnare | kLead))) return true;
        if (s.kind == SectionKind::Intro || s.kind == SectionKind::Outro) return false;
        if (eighth && drop && level_.fastRuns && (mask & (kLead | kHat))) return true;
        if (eighth && (mask & kLead)) return true;
        return eighth && (mask & kHat) && rng_.Chance(0.25);
    }

    void Section(const content::Section& s, bool first) {
        double last = -1e9;
        for (auto it = onsets_.lower_bound(s.start); it != onsets_.end() && it->first < s.end;
             ++it) {
            double t = it->first;
            bool start = std::fabs(t - s.start) < 1e-6;
            if (start && !first) {
                AddRow(t, {Gate()});
                last = t;
                continue;
            }
            if (t - last < level_.minGapBeats * song_.beat * 0.99) continue;
            if (!Wanted(s, t, it->second)) continue;
            bool onBeat = Near(BeatInBar(t), 1.0);
            const Weights& w = onBeat ? level_.onBeat : level_.offBeat;
            int shape = rng_.Pick(w);
            // Between beats on a hat alone, the note comes with coins beside it.
            if (!onBeat && !(it->second & kLead)) shape = rng_.Chance(0.5) ? CK : CCK;
            AddRow(t, ShapeKeys(shape));
            last = t;
        }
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

    void AddRow(double t, const std::vector<std::string>& keys) {
        ChartRow row;
        double ms = std::llround(t * 1000.0);
        for (const std::string& k : keys) row.push_back({ms, k});
        chart_.infoList.push_back(std::move(row));
    }

    // Rows a good player could not play become one plain note; a single note
    // that still cannot be reached is dropped.
    void Repair() {
        for (int round = 0; round < 8; ++round) {
            std::vector<ChartIssue> issues = PlayabilityIssues(chart_);
            if (issues.empty()) return;
            std::set<int> drop;
            for (const ChartIssue& issue : issues) {
                ChartRow& row = chart_.infoList[issue.group];
                bool single = row.size() == 1 && row[0].pressKey == "Key";
                if (single)
                    drop.insert(issue.group);
                else
                    row = {{row.front().time, "Key"}};
            }
            for (auto it = drop.rbegin(); it != drop.rend(); ++it)
                chart_.infoList.erase(chart_.infoList.begin() + *it);
        }
    }

    const Composition& song_;
    Level level_;
    mutable Rng rng_;
    std::map<double, unsigned> onsets_;
    Chart chart_;
    int gates_ = 0;
    int colour_ = 0;
};

}  // namespace

Chart DeriveChart(const Composition& song, const std::string& difficulty, uint64_t seed) {
    return Deriver(song, difficulty, seed).Run();
}

}  // namespace tempolane::content
