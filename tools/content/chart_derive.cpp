/*
 * Turns a composition into a playable chart by choosing which note onsets become rows and what
 * stands on each. Every section first picks its times, bar by bar, according to difficulty and
 * energy; only then are shapes drawn, because a shape depends on the time to the rows on either
 * side. Each row is tried against the car's state under all road curves and kept only if it clears
 * every one. Random draws and car states carry on from row to row, so rows must be placed in time
 * order.
 */
#include "chart_derive.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "car_path.h"
#include "rng.h"

namespace tempolane::content {

namespace {

// KN and KNN put the note left of the row centre, CK and CCK right of it.
enum Shape { K, KN, KNN, CK, CCK, M, KK, KKK, KT, KKT, KTT, T, kShapeCount };

// The table follows the order of the Shape enum, as do the weight lists in LevelOf; a new shape
// needs an entry at the same place in all of them. The index is not checked, so it must be below
// kShapeCount.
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

struct Level {
    double dropRate;   // rows per second in a drop
    double minGap;     // seconds between rows at the closest
    int smallestStep;  // 1 beat, 2 eighths, 4 sixteenths
    Weights calm;      // shapes in intro, verse, break and outro
    Weights hot;       // shapes in builds and drops
};

// Any word other than "crazy" or "hard" gets the last set. There every shape with two keys or a
// trap has weight 0, and moving notes appear only in the hot list.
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
double Energy(const Section& s, int drop, double along) {
    switch (s.kind) {
        case SectionKind::Intro:
            return 0.45;
        case SectionKind::Verse:
            return 0.65;
        case SectionKind::Build:  // flat, then rising into the drop
            // A build of four bars is sampled at 0.125, 0.375, 0.625 and 0.875, giving 0.65, 0.65,
            // 0.825 and 0.975.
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

// One bit per kind of part, so that everything sounding at one moment fits in a single value.
enum Mask : unsigned { kKick = 1, kSnare = 2, kHat = 4, kCrash = 8, kLead = 16, kTonal = 32 };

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
        default:
            return kTonal;
    }
}

struct Candidate {
    double time;
    int priority;
};

class Deriver {
  public:
    Deriver(const Composition& song, const std::string& difficulty, uint64_t seed)
        : song_(song), level_(LevelOf(difficulty)), rng_(seed) {
        // Notes that round to the same millisecond merge into one onset whose mask holds all their
        // parts; a new key starts at 0.
        for (const Note& n : song.notes) onsets_[std::llround(n.time * 1000)] |= MaskOf(n.part);
        for (int c = 0; c < kCurveCount; ++c) states_[c] = StartState();
    }

    // Times for the whole song are gathered first, since the last row of a section needs the
    // distance to the first row of the next.
    Chart Run() {
        int drop = 0;
        std::vector<std::pair<double, const Section*>> times;
        for (size_t i = 0; i < song_.sections.size(); ++i) {
            const Section& s = song_.sections[i];
            for (double t : Pick(s, drop)) times.push_back({t, &s});
            // Raised after the section is picked, so the first drop is picked with 0 and later
            // ones with 1 or more.
            if (s.kind == SectionKind::Drop) ++drop;
        }
        for (size_t i = 0; i < times.size(); ++i) {
            // The huge values stand for no neighbour, so the first and last rows count as having
            // plenty of room.
            double next = i + 1 < times.size() ? times[i + 1].first : 1e9;
            double previous = i > 0 ? times[i - 1].first : -1e9;
            // A row on its section's start becomes a gate; the very first row of the song never
            // does.
            Place(times[i].first, *times[i].second, times[i].first - previous,
                  next - times[i].first,
                  i > 0 && std::fabs(times[i].first - times[i].second->start) < 1e-3);
        }
        return chart_;
    }

  private:
    double BeatInBar(double t) const {
        double pos = (t - kLeadIn) / song_.beat;
        // The small nudge keeps a downbeat that computes just below a whole bar from reading as
        // beat 4 of the bar before. The result may then be slightly under 0, which Near accepts.
        return pos - 4 * std::floor(pos / 4 + 1e-9);
    }
    static bool Near(double x, double grid) {
        double r = x / grid;
        return std::fabs(r - std::round(r)) < 1e-3;
    }

    // How much a row on this onset is wanted; 0: never.
    int Priority(double t, unsigned mask) const {
        double b = BeatInBar(t);
        // Tested from the coarsest grid to the finest, since a downbeat also lies on every finer
        // one. An onset at beat 1.5 scores 4 with a lead note, 3 with a kick or snare and 2
        // otherwise, but 0 when the smallest step is a beat.
        if (Near(b, 4.0)) return 8;
        if (Near(b, 2.0)) return mask & (kKick | kSnare | kLead) ? 7 : 6;
        if (Near(b, 1.0)) return mask & (kKick | kSnare | kLead) ? 6 : 5;
        if (level_.smallestStep < 2) return 0;
        if (Near(b, 0.5)) return mask & kLead ? 4 : mask & (kKick | kSnare) ? 3 : 2;
        if (level_.smallestStep < 4) return 0;
        return mask & (kLead | kSnare | kKick) ? 1 : 0;
    }

    // The times of one section's rows, bar by bar, as many as its energy asks.
    std::vector<double> Pick(const Section& s, int drop) {
        std::vector<double> out;
        // Starting at a half rounds the running total to the nearest row instead of always down.
        double carry = 0.5;
        const double barSeconds = 4 * song_.beat;
        for (int b = 0; b < s.bars; ++b) {
            double from = s.start + b * barSeconds, to = from + barSeconds;
            double along = (b + 0.5) / s.bars;
            // The fraction is carried over, so the average holds across bars. An easy verse with
            // bars of 2.5 s asks for 1.4 * 0.65 * 2.5 = 2.275 rows: the total is 2.775, so 2 are
            // wanted, then 0.775 + 2.275 = 3.05, so 3.
            carry += level_.dropRate * Energy(s, drop, along) * barSeconds;
            int want = static_cast<int>(carry);
            carry -= want;
            std::vector<Candidate> c;
            // The bar's end is excluded, so a downbeat belongs only to the bar it opens.
            for (auto it = onsets_.lower_bound(std::llround(from * 1000));
                 it != onsets_.end() && it->first < std::llround(to * 1000); ++it) {
                double t = it->first / 1000.0;
                int p = Priority(t, it->second);
                if (p > 0) c.push_back({t, p});
            }
            // Stable, so among equal priorities the earlier onset is taken first.
            std::stable_sort(c.begin(), c.end(), [](const Candidate& x, const Candidate& y) {
                return x.priority > y.priority;
            });
            std::vector<double> chosen;
            for (const Candidate& x : c) {
                if (static_cast<int>(chosen.size()) >= want) break;
                // Candidates arrive by priority, not by time, so each is compared with all chosen
                // so far; the line after covers the last row of the previous bars.
                bool crowded = std::any_of(chosen.begin(), chosen.end(), [&](double t) {
                    return std::fabs(t - x.time) < level_.minGap;
                });
                if (!out.empty() && x.time - out.back() < level_.minGap) crowded = true;
                if (!crowded) chosen.push_back(x.time);
            }
            carry += want - static_cast<int>(chosen.size());
            // Rows that found no onset are owed to later bars, but at most 2, so a sparse passage
            // is not followed by a burst.
            carry = std::min(carry, 2.0);
            std::sort(chosen.begin(), chosen.end());
            out.insert(out.end(), chosen.begin(), chosen.end());
        }
        // A section after the first always opens with its gate.
        double start = std::llround(s.start * 1000) / 1000.0;
        if (s.start > kLeadIn + 1e-6 && (out.empty() || out.front() > start + 1e-6))
            out.insert(out.begin(), start);
        return out;
    }

    int ChooseShape(const Section& s, double before, double after) {
        bool hot = s.kind == SectionKind::Drop || s.kind == SectionKind::Build;
        // A copy, so zeroing a weight affects this draw only.
        Weights w = hot ? level_.hot : level_.calm;
        // A moving note needs time to be followed and left.
        if (before < 0.4 || after < 0.4) w[M] = 0;
        // Three across needs the car lined up on the row's centre.
        if (before < 0.3) w[KKK] = w[KKT] = 0;
        return rng_.Pick(w);
    }

    // Places a row if the car can take it under every curve, simpler if not.
    void Place(double t, const Section& s, double before, double after, bool gate) {
        // Rounded as ChartJson will write it, so the car is tested with the times the file will
        // hold.
        double ms = std::llround(t * 1000.0);
        std::vector<std::vector<std::string>> tries;
        if (gate) {
            tries.push_back({Gate()});
        } else {
            tries.push_back(ShapeKeys(ChooseShape(s, before, after)));
            // The fallback for a shape that does not fit. A gate has none: it is placed as it is
            // or left out.
            tries.push_back({"Key"});
        }
        for (const auto& keys : tries) {
            ChartRow row;
            for (const std::string& k : keys) row.push_back({ms, k});
            // New states are held apart until every curve has passed. If no attempt fits, the row
            // is dropped and the states and last time stay put, so the next row is measured from
            // the last one placed.
            std::array<CarState, kCurveCount> next;
            bool ok = true;
            for (int c = 0; c < kCurveCount && ok; ++c) {
                StepResult step = StepRow(states_[c], (ms - lastMs_) / 1000, LayOutRow(row, c));
                ok = step.verdict == RowVerdict::Clear;
                next[c] = std::move(step.next);
            }
            if (!ok) continue;
            states_ = std::move(next);
            lastMs_ = ms;
            chart_.infoList.push_back(std::move(row));
            return;
        }
    }

    std::string Gate() {
        ++gates_;
        if (gates_ % 3 == 0) {  // a plain gate: the game picks the new colour
            // No known colour to avoid, so the next gate may take any digit.
            colour_ = -1;
            return "Change";
        }
        int d;
        // Redraws until the colour differs from the last one, so a numbered gate always changes
        // it.
        do d = 1 + rng_.Below(4);
        while (d - 1 == colour_);
        colour_ = d - 1;
        return "Change" + std::to_string(d);
    }

    const Composition& song_;
    Level level_;
    Rng rng_;
    std::map<long long, unsigned> onsets_;  // by millisecond, as the chart keeps them
    std::array<CarState, kCurveCount> states_;
    // The same starting point as PlayabilityIssues, so both measure the first step alike.
    double lastMs_ = kStartTimeMs;
    Chart chart_;
    int gates_ = 0;
    // The last gate's digit less one, or -1 after a plain gate. Starting at 0 rules out "Change1"
    // for the first gate.
    int colour_ = 0;
};

}  // namespace

double DropRowsPerSecond(const std::string& difficulty) {
    return LevelOf(difficulty).dropRate;
}

Chart DeriveChart(const Composition& song, const std::string& difficulty, uint64_t seed) {
    // The Deriver keeps only a reference to the song, which is enough because it is gone once Run
    // returns.
    return Deriver(song, difficulty, seed).Run();
}

}  // namespace tempolane::content
