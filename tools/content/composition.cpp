/*
 * Writes a whole song as timed notes from a plan. Compose fixes the beat, lays the form out as
 * sections and runs an Arranger over them bar by bar; drums, bass, pads, arpeggio and lead add
 * their notes through one function that turns bar and beat into seconds. Sorting comes last, since
 * the parts of a bar are written one after another. The only randomness is in the two lead motifs,
 * drawn from the plan's seed before any note is written.
 */
#include "composition.h"

#include <algorithm>
#include <cmath>

#include "charting/rng.h"

namespace tempolane::content {

namespace {

constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
constexpr int kDorian[7] = {0, 2, 3, 5, 7, 9, 10};

int Degree(const SongPlan& plan, int degree) {
    const int* steps = plan.scale == Scale::Major   ? kMajor
                       : plan.scale == Scale::Minor ? kMinor
                                                    : kDorian;
    // Division rounded down, so degrees below the root land in the octave beneath: -1 gives octave
    // -1 and index 6, -7 gives octave -1 and index 0. Plain division would leave a negative index.
    int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    int index = degree - octave * 7;
    return plan.root + 12 * octave + steps[index];
}

using K = SectionKind;

std::vector<std::pair<K, int>> FormOf(const SongPlan& plan) {
    // Fast songs get a longer break so every song lasts a minute or more.
    int extra = plan.bpm >= 140 ? 4 : 0;
    switch (plan.form) {
        case 1:
            return {{K::Intro, 2}, {K::Verse, 8}, {K::Build, 4},        {K::Drop, 8},
                    {K::Break, 8}, {K::Build, 4}, {K::Drop, 8 + extra}, {K::Outro, 2}};
        case 2:
            return {{K::Intro, 4},         {K::Build, 4}, {K::Drop, 8}, {K::Verse, 8},
                    {K::Break, 4 + extra}, {K::Build, 8}, {K::Drop, 8}, {K::Outro, 4}};
        default:
            return {{K::Intro, 4},         {K::Verse, 8}, {K::Build, 4}, {K::Drop, 8},
                    {K::Break, 4 + extra}, {K::Build, 4}, {K::Drop, 8},  {K::Outro, 4}};
    }
}

std::vector<Section> Layout(const SongPlan& plan, double beat) {
    std::vector<Section> sections;
    int bar = 0;
    // Indexed by the kind's numeric value, so a new section kind needs another slot. The second
    // drop gets index 1, which picks its variant and groove.
    int counts[6] = {};
    for (auto [kind, bars] : FormOf(plan)) {
        Section s;
        s.kind = kind;
        s.index = counts[static_cast<int>(kind)]++;
        s.firstBar = bar;
        s.bars = bars;
        // Start and end come from the bar count by the same formula, not from adding up lengths,
        // so one section's end equals the next one's start exactly and rounding errors do not
        // build up.
        s.start = SnapToSample(kLeadIn + bar * 4 * beat);
        bar += bars;
        s.end = SnapToSample(kLeadIn + bar * 4 * beat);
        sections.push_back(s);
    }
    return sections;
}

struct Hit {
    double beat;
    Part part;
    float velocity;
    bool light;  // also played in verses, intros and outros
};

// One bar of each groove. Shuffle eighths fall on the third triplet.
std::vector<Hit> GrooveBar(Groove g) {
    constexpr double kSwing = 2.0 / 3;
    std::vector<Hit> h;
    switch (g) {
        case Groove::FourOnTheFloor:
            for (int k = 0; k < 4; ++k) {
                h.push_back({double(k), Part::Kick, 1.0f, true});
                h.push_back({k + 0.5, Part::OpenHat, 0.55f, false});
                h.push_back({k + 0.5, Part::Hat, 0.5f, true});
                h.push_back({k + 0.25, Part::Hat, 0.22f, false});
                h.push_back({k + 0.75, Part::Hat, 0.22f, false});
            }
            h.push_back({1, Part::Snare, 0.9f, true});
            h.push_back({3, Part::Snare, 0.9f, true});
            break;
        case Groove::HalfTime:
            h.push_back({0, Part::Kick, 1.0f, true});
            h.push_back({0.75, Part::Kick, 0.7f, false});
            h.push_back({2.5, Part::Kick, 0.85f, true});
            h.push_back({2, Part::Snare, 1.0f, true});
            h.push_back({3.75, Part::Snare, 0.35f, false});
            for (int i = 0; i < 8; ++i)
                h.push_back({i * 0.5, Part::Hat, i % 2 ? 0.3f : 0.5f, true});
            h.push_back({3.5, Part::OpenHat, 0.5f, false});
            break;
        case Groove::Shuffle:
            for (double k : {0.0, 2.0}) h.push_back({k, Part::Kick, 1.0f, true});
            h.push_back({1 + kSwing, Part::Kick, 0.7f, false});
            h.push_back({3 + kSwing, Part::Kick, 0.6f, false});
            h.push_back({1, Part::Snare, 0.9f, true});
            h.push_back({3, Part::Snare, 0.9f, true});
            h.push_back({2 + kSwing, Part::Snare, 0.3f, false});
            for (int k = 0; k < 4; ++k) {
                h.push_back({double(k), Part::Hat, 0.5f, true});
                h.push_back({k + kSwing, Part::Hat, 0.32f, true});
            }
            h.push_back({1 + kSwing, Part::OpenHat, 0.45f, false});
            h.push_back({3 + kSwing, Part::OpenHat, 0.45f, false});
            break;
        case Groove::Breakbeat:
            h.push_back({0, Part::Kick, 1.0f, true});
            h.push_back({0.5, Part::Kick, 0.8f, false});
            h.push_back({2.5, Part::Kick, 0.9f, true});
            h.push_back({1, Part::Snare, 0.95f, true});
            h.push_back({3, Part::Snare, 0.95f, true});
            h.push_back({1.75, Part::Snare, 0.35f, false});
            h.push_back({3.25, Part::Snare, 0.4f, false});
            // Even steps are the eighths and only those are light, so a verse hears eight hats a
            // bar and a drop sixteen.
            for (int i = 0; i < 16; ++i)
                h.push_back({i * 0.25, Part::Hat, i % 2 ? 0.18f : 0.4f, i % 2 == 0});
            break;
    }
    return h;
}

// Bass rhythms: (start beat, length in beats, octave up).
struct BassStep {
    double beat, length;
    bool up;
};
std::vector<BassStep> BassBar(int pattern) {
    switch (pattern % 3) {
        case 1:
            return {{0, 0.6, false}, {0.75, 0.5, false}, {1.5, 0.4, true},
                    {2, 0.6, false}, {2.75, 0.5, false}, {3.5, 0.4, true}};
        case 2:
            return {{0, 1.4, false}, {1.5, 0.9, false}, {2.5, 0.9, true}, {3.5, 0.45, false}};
        default: {
            std::vector<BassStep> out;
            for (int i = 0; i < 8; ++i) out.push_back({i * 0.5, 0.45, i % 2 == 1});
            return out;
        }
    }
}

// Writes the notes of one song, section by section.
class Arranger {
  public:
    // Keeps references to both arguments, so they must outlive it. The motifs are drawn in turn
    // from one generator: a draw added to the first changes the second for the same seed.
    Arranger(const SongPlan& plan, Composition& song) : plan_(plan), song_(song), rng_(plan.seed) {
        motifs_[0] = MakeMotif();
        motifs_[1] = MakeMotif();
    }

    void Run() {
        for (const Section& s : song_.sections) {
            if (s.kind == K::Build) Add(Part::Riser, s.firstBar, 0, s.bars * 4, 0, 1.0f);
            for (int b = 0; b < s.bars; ++b) Bar(s, b);
        }
    }

  private:
    double Time(int bar, double beatInBar) const {
        return song_.BarStart(bar) + beatInBar * song_.beat;
    }
    void Add(Part part, int bar, double beatInBar, double beats, int pitch, float velocity) {
        // The onset is snapped to the sample grid, the length is not. variant_ stamps the current
        // take, so Bar sets it before calling the parts.
        song_.notes.push_back({SnapToSample(Time(bar, beatInBar)), beats * song_.beat, part, pitch,
                               velocity, variant_});
    }
    int ChordDegree(int bar) const {
        int perChord = plan_.bpm >= 140 ? 2 : 1;  // fast songs hold a chord two bars
        // Counts bars from the song's start, so the four-chord cycle runs on across sections: bar
        // 5 takes chord 1, or chord 2 at 140 bpm and up, where 5 / 2 is 2.
        return plan_.progression[(bar / perChord) % 4];
    }

    void Bar(const Section& s, int b) {
        int bar = s.firstBar + b;
        bool last = b == s.bars - 1;
        bool drop = s.kind == K::Drop;
        variant_ = drop ? s.index % 2 : 0;
        // A four-bar outro plays at 1, 0.8, 0.6 and 0.4; an outro longer than six bars would go
        // below zero.
        float fade = s.kind == K::Outro ? 1.0f - 0.2f * b : 1.0f;
        if (b == 0 && s.kind != K::Build) Add(Part::Crash, bar, 0, 4, 0, 0.9f * fade);
        Drums(s, bar, b, last, fade);
        if (s.kind != K::Intro && s.kind != K::Break) Bass(s, bar, fade);
        Pad(bar, drop ? 0.9f : 0.7f * fade);
        if (drop || (s.kind == K::Break && b >= s.bars / 2))
            Lead(bar, b, drop ? 1.0f : 0.7f, drop ? variant_ : 0);
        if (drop || (s.kind == K::Verse && plan_.energy > 0) ||
            (s.kind == K::Intro && plan_.energy == 0 && b >= 2))
            Arp(bar, drop ? 0.8f : 0.5f, variant_);
        // This chord starts where the last section ends; Compose adds a bar and 1.5 s to the
        // song's length to hold it.
        if (s.kind == K::Outro && last) Pad(bar + 1, 0.5f);
    }

    void PlayGroove(Groove g, int bar, bool full, float scale, bool fill) {
        for (const Hit& h : GrooveBar(g)) {
            if (!full && !h.light) continue;
            // The fill below plays its own snare from beat 3, so the groove's snares there are
            // dropped to avoid doubled hits.
            if (fill && h.beat >= 3 && h.part == Part::Snare) continue;
            Add(h.part, bar, h.beat, h.part == Part::OpenHat ? 0.5 : 0.25, 0, h.velocity * scale);
        }
        if (fill)
            for (double f : {3.0, 3.25, 3.5, 3.75})
                Add(Part::Snare, bar, f, 0.25, 0, 0.5f + 0.1f * f / 3);
    }

    void Drums(const Section& s, int bar, int b, bool last, float fade) {
        switch (s.kind) {
            case K::Intro:
                if (b == 0)
                    Add(Part::Kick, bar, 0, 1, 0, 0.8f);
                else
                    PlayGroove(plan_.groove, bar, false, 0.8f, false);
                break;
            case K::Verse:
                PlayGroove(plan_.groove, bar, false, 0.9f, last);
                break;
            case K::Drop:
                PlayGroove(s.index % 2 ? plan_.secondGroove : plan_.groove, bar, true, 1.0f, last);
                break;
            case K::Build: {
                for (int k = 0; k < 4; ++k) Add(Part::Kick, bar, k, 1, 0, 0.9f);
                // The roll speeds up towards the drop.
                double step = b < s.bars / 2 ? 1.0 : (last ? 0.25 : 0.5);
                float v = 0.45f + 0.5f * static_cast<float>(b) / s.bars;
                for (double t = 0; t < 4 - 1e-9; t += step) Add(Part::Snare, bar, t, step, 0, v);
                break;
            }
            case K::Break:
                Add(Part::Kick, bar, 0, 1, 0, 0.7f);
                if (b >= s.bars / 2)
                    for (int i = 0; i < 4; ++i) Add(Part::Hat, bar, i + 0.5, 0.5, 0, 0.4f);
                break;
            case K::Outro:
                if (b < 2)
                    PlayGroove(plan_.groove, bar, false, 0.8f * fade, false);
                else if (b == 2)
                    Add(Part::Kick, bar, 0, 1, 0, 0.7f);
                break;
        }
    }

    void Bass(const Section& s, int bar, float fade) {
        int root = Degree(plan_, ChordDegree(bar)) - 12;
        if (root < 28) root += 12;
        // The offsets 0, 2 and 1 differ modulo 3, so the first drop, the second drop and the verse
        // or outro get three different rhythms: with bassPatch 0 they are 0, 2 and 1. Builds keep
        // to straight eighths.
        int pattern = s.kind == K::Drop    ? plan_.bassPatch + 2 * variant_
                      : s.kind == K::Build ? 0
                                           : plan_.bassPatch + 1;
        float v = 0.9f * fade;
        for (const BassStep& step : BassBar(pattern))
            Add(Part::Bass, bar, step.beat, step.length, root + (step.up ? 12 : 0),
                step.up ? v * 0.8f : v);
    }

    void Pad(int bar, float v) {
        int d = ChordDegree(bar);
        for (int i : {0, 2, 4}) Add(Part::Pad, bar, 0, 4, Degree(plan_, d + i) + 12, v);
    }

    void Arp(int bar, float v, int variant) {
        int d = ChordDegree(bar);
        int tones[4] = {Degree(plan_, d) + 24, Degree(plan_, d + 2) + 24, Degree(plan_, d + 4) + 24,
                        Degree(plan_, d + 7) + 24};
        double step = plan_.bpm >= 140 ? 0.5 : 0.25;
        int i = 0;
        for (double t = 0; t < 4 - 1e-9; t += step, ++i) {
            // Energy 2 climbs 0 1 2 3; otherwise the order is 0 2 2 0. The variant mirrors these
            // to 3 2 1 0 and 3 1 1 3.
            int up = plan_.energy == 2 ? (i % 4) : (i % 2 == 0 ? i % 4 : 3 - i % 4);
            int pattern = variant ? 3 - up : up;  // the second drop runs it downwards
            Add(Part::Arp, bar, t, step * 0.9, tones[pattern], v * (i % 4 == 0 ? 1.0f : 0.7f));
        }
    }

    // Start and length are in beats from the start of the two bars; step is relative to the
    // chord's degree, with 99 for a rest.
    struct MotifNote {
        double start, length;
        int step;
    };

    // A two-bar rhythm with a scale-step contour, reused through the song
    // with small variations so the lead has a hook.
    std::vector<MotifNote> MakeMotif() {
        std::vector<MotifNote> motif;
        double pos = 0;
        int step = 0;
        while (pos < 8 - 1e-9) {
            double len = plan_.energy == 2
                             ? (rng_.Chance(0.7) ? 0.5 : 1.0)
                             : (rng_.Chance(0.5) ? 1.0 : (rng_.Chance(0.5) ? 0.5 : 1.5));
            if (pos + len > 8) len = 8 - pos;
            // The test on pos comes first, so the opening note always sounds and uses up no draw.
            bool rest = pos > 0 && rng_.Chance(0.15);
            motif.push_back({pos, len, rest ? 99 : step});
            step += rng_.Pick(std::array<double, 5>{1, 3, 2, 3, 1}) - 2;
            // The contour moves on under rests too. The clamp keeps it near the chord and far from
            // 99, which marks a rest.
            step = std::clamp(step, -3, 5);
            pos += len;
        }
        return motif;
    }

    // The second drop sings a second motif an octave up.
    void Lead(int bar, int b, float v, int variant) {
        int phrase = b % 4;  // bars 0-1: the motif, bars 2-3: an answer
        for (const auto& m : motifs_[variant]) {
            if (m.step == 99) continue;
            // Even bars play the motif's beats 0 to 4, odd bars beats 4 to 8 moved back by four: a
            // note at 5.5 sounds at 1.5 in the second bar and is skipped in the first.
            double at = m.start - (phrase % 2) * 4;
            if (at < 0 || at >= 4) continue;
            int degree = ChordDegree(bar) + m.step;
            // The chord is left out here, so the line ends near the scale's root whatever the
            // harmony. Division drops the fraction: step 5 gives 2 and -3 gives -1.
            if (phrase >= 2 && at >= 2) degree = m.step / 2;  // the answer resolves home
            Add(Part::Lead, bar, at, m.length * 0.95, Degree(plan_, degree) + 24 + 12 * variant,
                v * (variant ? 0.8f : 1.0f));
        }
    }

    const SongPlan& plan_;
    Composition& song_;
    Rng rng_;
    std::vector<MotifNote> motifs_[2];
    int variant_ = 0;
};

}  // namespace

double SnapToSample(double seconds) {
    return std::round(seconds * kSampleRate) / kSampleRate;
}

// The end is exclusive, so a time on a boundary belongs to the later section. Times before the
// first section give the first, times past the end the last; sections must not be empty.
const Section& Composition::SectionAt(double time) const {
    for (const Section& s : sections)
        if (time < s.end) return s;
    return sections.back();
}

Composition Compose(const SongPlan& plan) {
    Composition song;
    song.plan = plan;
    song.bpm = plan.bpm;
    song.beat = 60.0 / plan.bpm;
    // Beat and sections must be in place before the Arranger runs: it turns beats into seconds
    // with the one and loops over the other.
    song.sections = Layout(plan, song.beat);
    Arranger(plan, song).Run();
    // Stable, so notes with the same onset keep the order they were written in.
    std::stable_sort(song.notes.begin(), song.notes.end(),
                     [](const Note& a, const Note& b) { return a.time < b.time; });
    song.length = song.sections.back().end + 4 * song.beat + 1.5;  // the last chord rings out
    return song;
}

}  // namespace tempolane::content
