#include "composition.h"

#include <algorithm>
#include <cmath>

#include "rng.h"

namespace tempolane::content {

namespace {

constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
constexpr int kDorian[7] = {0, 2, 3, 5, 7, 9, 10};

int Degree(const SongPlan& plan, int degree) {
    const int* steps = plan.scale == Scale::Major   ? kMajor
                       : plan.scale == Scale::Minor ? kMinor
                                                    : kDorian;
    int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    int index = degree - octave * 7;
    return plan.root + 12 * octave + steps[index];
}

std::vector<Section> Layout(const SongPlan& plan, double beat) {
    using K = SectionKind;
    // Faster songs get a longer middle so every song lasts a minute or more.
    int breakBars = plan.bpm >= 140 ? 8 : 4;
    std::vector<std::pair<K, int>> shape = {{K::Intro, 4}, {K::Verse, 8},         {K::Build, 4},
                                            {K::Drop, 8},  {K::Break, breakBars}, {K::Build, 4},
                                            {K::Drop, 8},  {K::Outro, 4}};
    std::vector<Section> sections;
    int bar = 0;
    for (auto [kind, bars] : shape) {
        Section s;
        s.kind = kind;
        s.firstBar = bar;
        s.bars = bars;
        s.start = SnapToSample(kLeadIn + bar * 4 * beat);
        bar += bars;
        s.end = SnapToSample(kLeadIn + bar * 4 * beat);
        sections.push_back(s);
    }
    return sections;
}

// Writes the notes of one song, section by section.
class Arranger {
  public:
    Arranger(const SongPlan& plan, Composition& song) : plan_(plan), song_(song), rng_(plan.seed) {
        MakeMotif();
    }

    void Run() {
        for (const Section& s : song_.sections) {
            for (int b = 0; b < s.bars; ++b) Bar(s, b);
        }
    }

  private:
    double Time(int bar, double beatInBar) const {
        return song_.BarStart(bar) + beatInBar * song_.beat;
    }
    void Add(Part part, int bar, double beatInBar, double beats, int pitch, float velocity) {
        song_.notes.push_back(
            {SnapToSample(Time(bar, beatInBar)), beats * song_.beat, part, pitch, velocity});
    }
    int ChordDegree(int bar) const {
        int perChord = plan_.bpm >= 140 ? 2 : 1;  // fast songs hold a chord two bars
        return plan_.progression[(bar / perChord) % 4];
    }

    void Bar(const Section& s, int b) {
        int bar = s.firstBar + b;
        bool last = b == s.bars - 1;
        float fade = s.kind == SectionKind::Outro ? 1.0f - 0.2f * b : 1.0f;
        if (b == 0 && s.kind != SectionKind::Build) Add(Part::Crash, bar, 0, 4, 0, 0.9f * fade);
        Drums(s, bar, b, last, fade);
        if (s.kind != SectionKind::Intro && s.kind != SectionKind::Break) Bass(s, bar, fade);
        Pad(bar, s.kind == SectionKind::Drop ? 0.9f : 0.7f * fade);
        if (s.kind == SectionKind::Drop || (s.kind == SectionKind::Break && b >= s.bars / 2))
            Lead(bar, b, s.kind == SectionKind::Drop ? 1.0f : 0.7f);
        if (s.kind == SectionKind::Drop || (s.kind == SectionKind::Verse && plan_.energy > 0) ||
            (s.kind == SectionKind::Intro && plan_.energy == 0 && b >= 2))
            Arp(bar, s.kind == SectionKind::Drop ? 0.8f : 0.5f);
        if (s.kind == SectionKind::Outro && last) Pad(bar + 1, 0.5f);
    }

    void Drums(const Section& s, int bar, int b, bool last, float fade) {
        switch (s.kind) {
            case SectionKind::Intro:
                Add(Part::Kick, bar, 0, 1, 0, 0.8f);
                if (b >= 1)
                    for (int i = 0; i < 8; ++i) Add(Part::Hat, bar, i * 0.5, 0.5, 0, 0.35f);
                break;
            case SectionKind::Verse:
            case SectionKind::Drop: {
                bool drop = s.kind == SectionKind::Drop;
                if (plan_.energy == 0 && !drop) {
                    for (double k : {0.0, 1.5, 2.0}) Add(Part::Kick, bar, k, 1, 0, 0.9f);
                } else {
                    for (int k = 0; k < 4; ++k) Add(Part::Kick, bar, k, 1, 0, 1.0f);
                }
                Add(Part::Snare, bar, 1, 1, 0, 0.9f);
                Add(Part::Snare, bar, 3, 1, 0, last && drop ? 1.0f : 0.9f);
                for (int i = 0; i < 8; ++i) {
                    bool off = i % 2 == 1;
                    if (drop && off && plan_.energy > 0)
                        Add(Part::OpenHat, bar, i * 0.5, 0.5, 0, 0.5f);
                    else
                        Add(Part::Hat, bar, i * 0.5, 0.5, 0, off ? 0.6f : 0.4f);
                }
                if (last)
                    for (double f : {3.5, 3.75}) Add(Part::Snare, bar, f, 0.25, 0, 0.6f);
                break;
            }
            case SectionKind::Build: {
                for (int k = 0; k < 4; ++k) Add(Part::Kick, bar, k, 1, 0, 0.9f);
                // The roll speeds up towards the drop.
                double step = b < s.bars / 2 ? 1.0 : (last ? 0.25 : 0.5);
                float v = 0.45f + 0.5f * static_cast<float>(b) / s.bars;
                for (double t = 0; t < 4 - 1e-9; t += step) Add(Part::Snare, bar, t, step, 0, v);
                break;
            }
            case SectionKind::Break:
                Add(Part::Kick, bar, 0, 1, 0, 0.7f);
                if (b >= s.bars / 2)
                    for (int i = 0; i < 4; ++i) Add(Part::Hat, bar, i + 0.5, 0.5, 0, 0.4f);
                break;
            case SectionKind::Outro:
                if (b < 2) {
                    for (int k = 0; k < 4; ++k) Add(Part::Kick, bar, k, 1, 0, 0.9f * fade);
                    Add(Part::Snare, bar, 1, 1, 0, 0.7f * fade);
                    Add(Part::Snare, bar, 3, 1, 0, 0.7f * fade);
                } else if (b == 2) {
                    Add(Part::Kick, bar, 0, 1, 0, 0.7f);
                }
                break;
        }
    }

    void Bass(const Section& s, int bar, float fade) {
        int root = Degree(plan_, ChordDegree(bar)) - 12;
        if (root < 28) root += 12;
        bool drop = s.kind == SectionKind::Drop;
        float v = 0.9f * fade;
        if (plan_.energy == 0 && !drop) {
            for (int k = 0; k < 4; ++k) Add(Part::Bass, bar, k, 0.9, root, v);
        } else if (plan_.energy == 2 || drop) {
            // Rolling eighths with an octave lift on the off-beats.
            for (int i = 0; i < 8; ++i)
                Add(Part::Bass, bar, i * 0.5, 0.45, root + (i % 2 == 1 ? 12 : 0),
                    i % 2 ? v * 0.8f : v);
        } else {
            for (double t : {0.0, 0.75, 1.5, 2.0, 2.75, 3.5}) Add(Part::Bass, bar, t, 0.5, root, v);
        }
    }

    void Pad(int bar, float v) {
        int d = ChordDegree(bar);
        for (int i : {0, 2, 4}) Add(Part::Pad, bar, 0, 4, Degree(plan_, d + i) + 12, v);
    }

    void Arp(int bar, float v) {
        int d = ChordDegree(bar);
        int tones[4] = {Degree(plan_, d) + 24, Degree(plan_, d + 2) + 24, Degree(plan_, d + 4) + 24,
                        Degree(plan_, d + 7) + 24};
        double step = plan_.bpm >= 140 ? 0.5 : 0.25;
        int i = 0;
        for (double t = 0; t < 4 - 1e-9; t += step, ++i) {
            int pattern = plan_.energy == 2 ? (i % 4) : (i % 2 == 0 ? i % 4 : 3 - i % 4);
            Add(Part::Arp, bar, t, step * 0.9, tones[pattern], v * (i % 4 == 0 ? 1.0f : 0.7f));
        }
    }

    // A two-bar rhythm with a scale-step contour, reused through the song
    // with small variations so the lead has a hook.
    void MakeMotif() {
        double pos = 0;
        int step = 0;
        while (pos < 8 - 1e-9) {
            double len = plan_.energy == 2
                             ? (rng_.Chance(0.7) ? 0.5 : 1.0)
                             : (rng_.Chance(0.5) ? 1.0 : (rng_.Chance(0.5) ? 0.5 : 1.5));
            if (pos + len > 8) len = 8 - pos;
            bool rest = pos > 0 && rng_.Chance(0.15);
            motif_.push_back({pos, len, rest ? 99 : step});
            step += rng_.Pick(std::array<double, 5>{1, 3, 2, 3, 1}) - 2;
            step = std::clamp(step, -3, 5);
            pos += len;
        }
    }

    void Lead(int bar, int b, float v) {
        int phrase = b % 4;  // bars 0-1: the motif, bars 2-3: an answer
        for (const auto& m : motif_) {
            if (m.step == 99) continue;
            double at = m.start - (phrase % 2) * 4;
            if (at < 0 || at >= 4) continue;
            int degree = ChordDegree(bar) + m.step;
            if (phrase >= 2 && at >= 2) degree = m.step / 2;  // the answer resolves home
            Add(Part::Lead, bar, at, m.length * 0.95, Degree(plan_, degree) + 24, v);
        }
    }

    struct MotifNote {
        double start, length;
        int step;
    };

    const SongPlan& plan_;
    Composition& song_;
    Rng rng_;
    std::vector<MotifNote> motif_;
};

}  // namespace

double SnapToSample(double seconds) {
    return std::round(seconds * kSampleRate) / kSampleRate;
}

const Section& Composition::SectionAt(double time) const {
    for (const Section& s : sections)
        if (time < s.end) return s;
    return sections.back();
}

Composition Compose(const SongPlan& plan) {
    Composition song;
    song.bpm = plan.bpm;
    song.beat = 60.0 / plan.bpm;
    song.sections = Layout(plan, song.beat);
    Arranger(plan, song).Run();
    std::stable_sort(song.notes.begin(), song.notes.end(),
                     [](const Note& a, const Note& b) { return a.time < b.time; });
    song.length = song.sections.back().end + 4 * song.beat + 1.5;  // the last chord rings out
    return song;
}

}  // namespace tempolane::content
