#include "importer/analysis.h"

#include <algorithm>
#include <cmath>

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
    out.beats = OnOnsets(out.beats, out.onsets);
    std::vector<double> intervals;
    for (size_t i = 1; i < out.beats.size(); ++i)
        intervals.push_back(out.beats[i] - out.beats[i - 1]);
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
