/*
 * Measures a song against its composition and words the result. MeasureSong gathers the figures,
 * using the section times to compare drops with verses, and FiguresProblem checks them against the
 * limits. OnsetPattern and Correlation work apart from that: the first folds a section's rhythm
 * onto one bar, the second compares two such patterns.
 */
#include "measure.h"

#include <cmath>
#include <cstdio>

#include "master.h"

namespace tempolane::content {

namespace {

// Loudness of the sections of one kind together (power mean of each one's).
double KindLoudness(const Composition& song, const StereoSamples& audio, SectionKind kind) {
    double power = 0, seconds = 0;
    for (const Section& s : SectionsOf(song, kind)) {
        double l =
            IntegratedLoudness(audio, kSampleRate, static_cast<size_t>(s.start * kSampleRate),
                               static_cast<size_t>(s.end * kSampleRate));
        // Levels are averaged as power weighted by duration, since decibels cannot be averaged
        // directly. Ten seconds at -10 and ten at -20 give about -12.6, not -15.
        power += std::pow(10.0, l / 10) * (s.end - s.start);
        seconds += s.end - s.start;
    }
    // A kind with no sections reads -200, so the drop-over-verse figure becomes huge when only one
    // kind exists: drops at -14 with no verse give 186.
    return seconds > 0 && power > 0 ? 10 * std::log10(power / seconds) : -200;
}

}  // namespace

std::vector<Section> SectionsOf(const Composition& song, SectionKind kind) {
    std::vector<Section> out;
    for (const Section& s : song.sections)
        if (s.kind == kind) out.push_back(s);
    return out;
}

SongFigures MeasureSong(const Composition& song, const StereoSamples& audio) {
    SongFigures f;
    f.lufs = IntegratedLoudness(audio, kSampleRate);
    f.truePeakDb = TruePeakDb(audio);
    f.dropOverVerseDb = KindLoudness(song, audio, SectionKind::Drop) -
                        KindLoudness(song, audio, SectionKind::Verse);
    f.highPassLossLu = f.lufs - IntegratedLoudness(HighPass(audio, kSampleRate, 300), kSampleRate);
    return f;
}

std::string FiguresProblem(const SongFigures& f) {
    // Tests run in order and the first miss is the one reported. The buffer starts empty, so a
    // song that passes returns an empty string.
    char text[160] = "";
    if (std::fabs(f.lufs - kTargetLufs) > kLufsTolerance)
        std::snprintf(text, sizeof text, "loudness %.1f LUFS, not %.0f ± %.1f", f.lufs, kTargetLufs,
                      kLufsTolerance);
    else if (f.truePeakDb > kMaxTruePeakDb)
        std::snprintf(text, sizeof text, "true peak %.2f dBTP over %.0f", f.truePeakDb,
                      kMaxTruePeakDb);
    else if (f.dropOverVerseDb < kMinDropOverVerseDb)
        std::snprintf(text, sizeof text, "drops only %.1f dB louder than verses (at least %.0f)",
                      f.dropOverVerseDb, kMinDropOverVerseDb);
    else if (f.highPassLossLu > kMaxHighPassLossLu)
        std::snprintf(text, sizeof text, "a 300 Hz high-pass costs %.1f LU (at most %.0f)",
                      f.highPassLossLu, kMaxHighPassLossLu);
    return text;
}

std::string FormatFigures(const SongFigures& f) {
    char text[160];
    // The signs before the last two figures are part of the text, so a loss of 2.2 prints as -2.2
    // LU.
    std::snprintf(text, sizeof text,
                  "%.1f LUFS, true peak %.1f dBTP, drops +%.1f dB over verses, 300 Hz high-pass "
                  "-%.1f LU",
                  f.lufs, f.truePeakDb, f.dropOverVerseDb, f.highPassLossLu);
    return text;
}

std::vector<double> OnsetPattern(const Composition& song, const Section& section,
                                 const StereoSamples& audio) {
    constexpr size_t kHop = 256;
    const size_t frames = audio.size() / 2;
    const size_t from = static_cast<size_t>(section.start * kSampleRate);
    const size_t to = std::min(frames, static_cast<size_t>(section.end * kSampleRate));
    // Three bands by one-pole splits: below 200 Hz, 200 Hz to 2 kHz, above.
    const float aLow = static_cast<float>(1 - std::exp(-2 * 3.14159265 * 200 / kSampleRate));
    const float aMid = static_cast<float>(1 - std::exp(-2 * 3.14159265 * 2000 / kSampleRate));
    float low = 0, mid = 0;
    double energy[3] = {}, previous[3] = {};
    std::vector<double> pattern(kPatternBins, 0.0);
    std::vector<int> counts(kPatternBins, 0);
    const double bar = 4 * song.beat;
    for (size_t i = from; i < to; ++i) {
        float x = 0.5f * (audio[2 * i] + audio[2 * i + 1]);
        low += aLow * (x - low);
        mid += aMid * (x - mid);
        // `mid` follows everything below 2 kHz, the low band included, so `low` is subtracted to
        // leave the middle band. The three bands add up to x again.
        float bands[3] = {low, mid - low, x - mid};
        for (int b = 0; b < 3; ++b) energy[b] += bands[b] * bands[b];
        // Levels are compared once per full hop; a shorter remainder at the end of the section is
        // dropped.
        if ((i - from) % kHop != kHop - 1) continue;
        double flux = 0;
        for (int b = 0; b < 3; ++b) {
            // The small constant keeps the logarithm finite, so silence reads -9. `previous`
            // starts at 0, a mean square of 1, so the start of a section does not count as an
            // onset unless a band is louder than that.
            double level = std::log10(energy[b] / kHop + 1e-9);
            flux += std::max(0.0, level - previous[b]);
            previous[b] = level;
            energy[b] = 0;
        }
        // Time of the hop's middle, counted from the section start: the first hop ends at offset
        // 255 and is placed at 128.
        double t = static_cast<double>(i + 1 - kHop / 2) / kSampleRate - section.start;
        // Only the position within the bar is kept. With a beat of 0.5 a bar lasts 2, so t = 2.5
        // lies 0.25 along and lands in bin 8 of 32.
        double along = t / bar - std::floor(t / bar);
        int bin = std::min(kPatternBins - 1, static_cast<int>(along * kPatternBins));
        pattern[bin] += flux;
        ++counts[bin];
    }
    for (int b = 0; b < kPatternBins; ++b)
        if (counts[b]) pattern[b] /= counts[b];
    return pattern;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
    size_t n = std::min(a.size(), b.size());
    if (n == 0) return 0;
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
    ma /= n, mb /= n;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < n; ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    // Subtracting the means and dividing by the spreads leaves only the shape, so a louder copy of
    // a pattern still scores 1. A flat pattern has no spread and gives 0.
    return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

}  // namespace tempolane::content
