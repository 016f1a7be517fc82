#include "importer/analysis.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "importer/aubio_library.h"

namespace tempolane::importer {

namespace {

constexpr uint_t kWindow = 1024;
constexpr uint_t kHop = 256;  // 5.8 ms at 44.1 kHz: keys land within a few ms of their onset
// Below this a song is silence or near-silence.
constexpr double kQuietDb = -50;
// A beat tracker finds "beats" in noise and speech too, but never steady ones.
constexpr double kMinSteadiness = 0.6;
constexpr int kMinBeats = 16;
constexpr double kOnBeat = 0.06;
constexpr size_t kLocalBeats = 4;  // each side of a beat interval, for its local tempo
// The tempi a player can ride (70 to 180 BPM, with room for a song at either
// end); a beat level outside them is read at another octave.
constexpr double kPlayableMinBpm = 66;
constexpr double kPlayableMaxBpm = 190;
// How far from a grid point the loudness rise that marks it may be.
constexpr double kGridReach = 0.035;
// Another beat level replaces the tracked one only when clearly better: a
// tracker's level is right for most music, and a change doubles or halves every key.
constexpr double kKeepTracked = 1.15;
// And only when its grid stands out: the strikes on it exceed those off it by
// the song's mean strike at least. In a loop they do by twenty times that; in
// rubato orchestral music no level does, and the tracker's stays.
constexpr double kClearGrid = 1.0;
// Intervals this close (a share of the period) are at one beat level; a tracker
// that spends this share of its intervals at half the middle one has two levels.
constexpr double kSameLevel = 0.15;
constexpr double kMinHalfShare = 0.15;
// Noise has no onsets, so a tracker's beats in it land on none; in played
// music, orchestral music too, a fifth of them at least land on one.
constexpr double kMinOnsetBeats = 0.2;

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

float Db(double meanSquare) {
    return static_cast<float>(10 * std::log10(std::max(meanSquare, 1e-20)));
}

// The rise in loudness (linear RMS, over two hops so that a hit split across a
// hop boundary counts whole) at each hop: how hard the music strikes there.
// Unlike the onset detector's strength, a kick counts for its weight, not its
// lack of treble.
std::vector<float> Strikes(const std::vector<float>& loudness) {
    std::vector<float> rms, out(loudness.size(), 0.0f);
    for (float db : loudness) rms.push_back(std::pow(10.0f, db / 20));
    for (size_t i = 2; i < rms.size(); ++i)
        out[i] = std::max(0.0f, rms[i] - std::min(rms[i - 1], rms[i - 2]));
    return out;
}

// The time of a fractional beat number, between the tracked beats around it,
// so that a grid at another level follows the tracker's drift.
double TimeOfBeat(const std::vector<double>& beats, double index) {
    const size_t i = std::min(static_cast<size_t>(index), beats.size() - 2);
    return beats[i] + (index - static_cast<double>(i)) * (beats[i + 1] - beats[i]);
}

// A beat level: every `step` tracked beats from beat `phase`.
struct BeatLevel {
    double step = 1;
    double phase = 0;
};

// How well a level's grid sits on the music: the strikes on its points less
// those at the strongest other place in its period, on the finest lattice of
// tracked beat halves (or thirds) that holds the grid. A level twice too slow
// leaves strong beats off its grid, one twice too fast puts weak ones on it,
// and a three-to-two level in music played in twos leaves beats off.
double GridContrast(const std::vector<double>& beats, const std::vector<float>& strikes,
                    double hopSeconds, BeatLevel level) {
    auto strikeAt = [&](double t) {
        const long from = std::max(0L, std::lround((t - kGridReach) / hopSeconds));
        const long to = std::min(static_cast<long>(strikes.size()) - 1,
                                 std::lround((t + kGridReach) / hopSeconds));
        float best = 0;
        for (long i = from; i <= to; ++i) best = std::max(best, strikes[i]);
        return static_cast<double>(best);
    };
    const double lattice = std::min(level.step, 1.0) / 2;
    const long places = std::lround(level.step / lattice);  // in one period, its point first
    const long points = std::lround(static_cast<double>(beats.size() - 1) / lattice);
    std::vector<double> sum(places, 0);
    std::vector<int> count(places, 0);
    for (long k = 0; k <= points; ++k) {
        const double x = static_cast<double>(k) * lattice;
        const long place = (std::lround((x - level.phase) / lattice) % places + places) % places;
        sum[place] += strikeAt(TimeOfBeat(beats, x));
        ++count[place];
    }
    double strongestOff = 0;
    for (long p = 1; p < places; ++p)
        if (count[p] > 0) strongestOff = std::max(strongestOff, sum[p] / count[p]);
    return count[0] > 0 ? sum[0] / count[0] - strongestOff : 0;
}

std::vector<double> Intervals(const std::vector<double>& beats) {
    std::vector<double> out;
    for (size_t i = 1; i < beats.size(); ++i) out.push_back(beats[i] - beats[i - 1]);
    return out;
}

// The tracked beats with every stretch at the finest level the tracker kept:
// a tracker may hop between a level and its half for a while, and a gap of two
// or three beats gets the beats it skipped.
std::vector<double> AtOneLevel(const std::vector<double>& beats) {
    const std::vector<double> intervals = Intervals(beats);
    double period = Median(intervals);
    if (period <= 0) return beats;
    const auto halves = std::count_if(intervals.begin(), intervals.end(), [&](double d) {
        return std::fabs(d - period / 2) <= kSameLevel * period / 2;
    });
    if (halves >= kMinHalfShare * static_cast<double>(intervals.size())) period /= 2;
    std::vector<double> out{beats.front()};
    for (size_t i = 1; i < beats.size(); ++i) {
        const double d = beats[i] - beats[i - 1];
        const long parts = std::lround(d / period);
        if (parts >= 2 && std::fabs(d / parts - period) <= kSameLevel * period)
            for (long k = 1; k < parts; ++k) out.push_back(beats[i - 1] + d * k / parts);
        out.push_back(beats[i]);
    }
    return out;
}

// The beat level the music is played at. A tracker locks on to a periodicity,
// which may be the bar's half (a 150 BPM loop whose snare falls on every other
// beat reads as 75) or the eighths (a slow song with off-beat hats reads twice
// as fast). Of the tracked level, twice and half as fast and the three-to-two
// levels, the one whose grid sits best on the strikes wins, within the tempi a
// player can ride.
BeatLevel ChooseLevel(const std::vector<double>& beats, const std::vector<float>& strikes,
                      double hopSeconds) {
    const BeatLevel tracked;
    if (beats.size() < 3) return tracked;
    const double period = Median(Intervals(beats));
    if (period <= 0) return tracked;
    const double bpm = 60 / period;
    const bool trackedPlayable = bpm >= kPlayableMinBpm && bpm <= kPlayableMaxBpm;
    const double meanStrike =
        std::accumulate(strikes.begin(), strikes.end(), 0.0) / std::max<size_t>(1, strikes.size());
    BeatLevel best = tracked;
    double bestScore = GridContrast(beats, strikes, hopSeconds, tracked) *
                       (trackedPlayable ? kKeepTracked : 1 / kKeepTracked);
    // Each level at every phase where its points fall on tracked beats or their halves.
    const BeatLevel others[] = {{0.5, 0},     {2, 0},   {2, 1},     {2.0 / 3, 0},
                                {2.0 / 3, 1}, {1.5, 0}, {1.5, 0.5}, {1.5, 1}};
    for (const BeatLevel& level : others) {
        const double levelBpm = bpm / level.step;
        if (levelBpm < kPlayableMinBpm || levelBpm > kPlayableMaxBpm) continue;
        const double score = GridContrast(beats, strikes, hopSeconds, level);
        if (score > bestScore && score >= kClearGrid * meanStrike) best = level, bestScore = score;
    }
    return best;
}

std::vector<double> BeatsAtLevel(const std::vector<double>& beats, BeatLevel level) {
    if (level.step == 1 && level.phase == 0) return beats;
    std::vector<double> out;
    const double last = static_cast<double>(beats.size() - 1);
    for (double x = level.phase; x <= last + 1e-9; x += level.step)
        out.push_back(TimeOfBeat(beats, x));
    return out;
}

}  // namespace

const Onset* NearestOnset(const std::vector<Onset>& onsets, double t, double reach) {
    auto it = std::lower_bound(onsets.begin(), onsets.end(), t,
                               [](const Onset& o, double x) { return o.time < x; });
    const Onset* best = nullptr;
    auto consider = [&](std::vector<Onset>::const_iterator c) {
        const double d = std::fabs(c->time - t);
        if (d <= reach && (!best || d < std::fabs(best->time - t))) best = &*c;
    };
    if (it != onsets.end()) consider(it);
    if (it != onsets.begin()) consider(std::prev(it));
    return best;
}

// A tracked beat moves onto an onset this close: the keys then sit on what is heard.
std::vector<double> OnOnsets(const std::vector<double>& tracked, const std::vector<Onset>& onsets) {
    std::vector<double> beats;
    for (double b : tracked) {
        const Onset* o = NearestOnset(onsets, b, kOnBeat);
        const double t = o ? o->time : b;
        if (beats.empty() || t > beats.back() + 0.1) beats.push_back(t);
    }
    return beats;
}

SongAnalysis Analyse(const std::vector<float>& mono, int rate) {
    SongAnalysis out;
    out.seconds = static_cast<double>(mono.size()) / rate;
    out.hopSeconds = static_cast<double>(kHop) / rate;
    const AubioLibrary* aubio = AubioLibrary::Get(out.error);
    if (!aubio) return out;
    aubio_tempo_t* tempo = aubio->newTempo("default", kWindow, kHop, static_cast<uint_t>(rate));
    aubio_onset_t* onset = aubio->newOnset("default", kWindow, kHop, static_cast<uint_t>(rate));
    fvec_t* in = aubio->newFvec(kHop);
    fvec_t* beat = aubio->newFvec(1);
    fvec_t* hit = aubio->newFvec(1);
    if (tempo && onset && in && beat && hit) {
        aubio->onsetSetMinioiMs(onset, 50);
        double total = 0;
        for (size_t at = 0; at + kHop <= mono.size(); at += kHop) {
            double square = 0;
            for (uint_t i = 0; i < kHop; ++i) {
                in->data[i] = mono[at + i];
                square += static_cast<double>(mono[at + i]) * mono[at + i];
            }
            total += square;
            out.loudness.push_back(Db(square / kHop));
            // A beat is read off the tracker's last-beat time: its flag is cleared for a
            // beat that falls on a hop's first sample or in a silent hop.
            aubio->tempoDo(tempo, in, beat);
            const double last = aubio->tempoLastS(tempo);
            if (last > 0 && (out.beats.empty() || last > out.beats.back() + 1e-6))
                out.beats.push_back(last);
            aubio->onsetDo(onset, in, hit);
            if (hit->data[0] != 0)
                out.onsets.push_back({aubio->onsetLastS(onset),
                                      static_cast<float>(aubio->onsetDescriptor(onset))});
        }
        out.meanDb = Db(total / std::max<size_t>(1, mono.size()));
    }
    if (hit) aubio->deleteFvec(hit);
    if (beat) aubio->deleteFvec(beat);
    if (in) aubio->deleteFvec(in);
    if (onset) aubio->deleteOnset(onset);
    if (tempo) aubio->deleteTempo(tempo);

    int onOnset = 0;
    for (double b : out.beats) onOnset += NearestOnset(out.onsets, b, kOnBeat) != nullptr;
    out.onsetBeats = out.beats.empty() ? 0 : static_cast<double>(onOnset) / out.beats.size();
    const std::vector<double> tracked = AtOneLevel(OnOnsets(out.beats, out.onsets));
    const BeatLevel level = ChooseLevel(tracked, Strikes(out.loudness), out.hopSeconds);
    out.beats = OnOnsets(BeatsAtLevel(tracked, level), out.onsets);
    const std::vector<double> intervals = Intervals(out.beats);
    const double period = Median(intervals);
    if (period > 0) {
        // Steady against the beats around it, so a song may change its tempo; the
        // tempo is the middle one, the odd skipped or doubled beat aside.
        double sum = 0;
        int near = 0, steady = 0;
        for (size_t i = 0; i < intervals.size(); ++i) {
            const size_t from = i < kLocalBeats ? 0 : i - kLocalBeats;
            const size_t to = std::min(intervals.size(), i + kLocalBeats + 1);
            const double local = Median({intervals.begin() + static_cast<long>(from),
                                         intervals.begin() + static_cast<long>(to)});
            steady += std::fabs(intervals[i] - local) <= 0.08 * local;
            if (std::fabs(intervals[i] - period) <= 0.08 * period) sum += intervals[i], ++near;
        }
        out.bpm = 60 / (sum / near);
        out.steadiness = static_cast<double>(steady) / intervals.size();
    }
    return out;
}

std::string RhythmProblem(const SongAnalysis& a) {
    if (!a.error.empty()) return "its rhythm cannot be analysed: " + a.error;
    if (a.meanDb < kQuietDb) return "it is silent or nearly silent";
    if (static_cast<int>(a.beats.size()) < kMinBeats || a.steadiness < kMinSteadiness ||
        a.onsetBeats < kMinOnsetBeats || a.bpm < 50 || a.bpm > 250)
        return "no steady beat was found in it (speech or ambient noise?), so no level can "
               "ride its beat";
    return {};
}

}  // namespace tempolane::importer
