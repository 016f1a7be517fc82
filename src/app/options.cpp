/*
 * Turns the command line into an Options struct and produces the help text from the same table.
 * Rows() holds one row per option, with its name, the value it expects, its help and a function
 * that checks the value and stores it. ParseOptions splits each argument into name and value,
 * finds the row and calls that function, stopping at the first error. HelpText walks the same rows
 * in order, so an option added to the table is both accepted and listed. The small parsers above
 * the table are strict: the whole text must match, and a number must lie in its range.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <utility>
#include <sstream>

#include "engine/math/number_text.h"

namespace tempolane {
namespace {

// The largest 32-bit signed int. ParseId compares against it while the number is still 64 bits
// wide, so a later cast to int cannot change the value.
constexpr int kMaxId = 2147483647;
// Past this a frame is shorter than a millisecond and a level takes millions of them.
constexpr uint64_t kMaxFps = 1000;

// With valueName set, the option must have a value, either after '=' or as the next argument. With
// valueName null it is a flag, and text after '=' is refused unless inlineValueName is set. The
// apply function returns false to refuse a value, which ParseOptions reports as a bad value; a
// flag given without '=' passes it an empty string.
struct OptionRow {
    const char* name;
    const char* valueName;  // null for a flag
    const char* help;
    std::function<bool(Options&, const std::string&)> apply;
    // A flag that may also carry a value after '=' ("--autoplay=reckless").
    const char* inlineValueName = nullptr;
};

// Accepts plain decimal digits only: from_chars takes no leading space or '+', and no '-' for an
// unsigned type. Empty text and numbers too large for 64 bits give an error, and the end check
// refuses trailing text. For "12x" the result is false although out already holds 12, so out
// counts only when the result is true.
bool ParseCount(const std::string& text, uint64_t& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// An id of the catalogs (songs, cars): a positive whole number that fits an int.
bool ParseId(const std::string& text, uint64_t& out) {
    // Parsed into a local, so out keeps its old value when the id is refused. 0 is refused too,
    // because Options uses song 0 for the first song of the order.
    uint64_t id = 0;
    if (!ParseCount(text, id) || id == 0 || id > static_cast<uint64_t>(kMaxId)) return false;
    out = id;
    return true;
}

// Takes 0 to 86400 seconds, a whole day, and fractions are allowed. out changes only on success.
bool ParseSeconds(const std::string& text, double& out) {
    std::optional<double> parsed = engine::ParseDouble(text);
    if (!parsed) return false;
    // The finite test is needed beside the range test: NaN compares false with both limits and
    // would otherwise pass.
    const double value = *parsed;
    if (!std::isfinite(value) || value < 0.0 || value > 24.0 * 3600.0) return false;
    out = value;
    return true;
}

// "WxH" with each side in 64..8192: smaller windows cannot show the HUD, larger
// ones no driver offers.
bool ParseWindowSize(const std::string& text, WindowSize& out) {
    // Splits at the first lower-case 'x', so "540x960" gives 540 and 960. In "540x960x2" the
    // second part is "960x2", which ParseCount refuses, as it does an empty side such as in
    // "540x".
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    uint64_t width = 0, height = 0;
    if (!ParseCount(text.substr(0, x), width) || !ParseCount(text.substr(x + 1), height))
        return false;
    // Checked while the sides are still 64 bits wide, so the casts to int below cannot lose
    // anything.
    auto fits = [](uint64_t side) { return side >= 64 && side <= 8192; };
    if (!fits(width) || !fits(height)) return false;
    out = {static_cast<int>(width), static_cast<int>(height)};
    return true;
}

// Built once, on the first call, and not changed afterwards, so the row pointer that ParseOptions
// keeps stays valid. The order here is the order of the help text. Names must be unique, since the
// search in ParseOptions keeps the last match.
const std::vector<OptionRow>& Rows() {
    static const std::vector<OptionRow> rows = {
        {"--help", nullptr, "Print this help and exit.",
         [](Options& o, const std::string&) { return o.showHelp = true; }},
        {"--version", nullptr, "Print the version and exit.",
         [](Options& o, const std::string&) { return o.showVersion = true; }},
        {"--headless", nullptr, "Run without a window or sound (null render and audio backends).",
         [](Options& o, const std::string&) { return o.headless = true; }},
        {"--frames", "N", "Stop after N frames.",
         [](Options& o, const std::string& v) {
             // A local is needed because the target is an optional: it must stay unset unless the
             // number parses. 0 is accepted here and differs from leaving the option out.
             uint64_t n = 0;
             if (!ParseCount(v, n)) return false;
             o.frames = n;
             return true;
         }},
        {"--seed", "S", "Seed of the random source (default 1).",
         [](Options& o, const std::string& v) { return ParseCount(v, o.seed); }},
        {"--assets", "DIR", "Read the asset catalog from DIR instead of the one next to tempolane.",
         [](Options& o, const std::string& v) {
             // The value is stored before it is checked. This is harmless as long as callers look
             // at the error first, because a refused value ends the parse. An empty value, as in
             // "--assets=", is refused; in Options an empty path stands for the default.
             o.assetsDir = v;
             return !v.empty();
         }},
        {"--script", "FILE",
         "Drive the game by the steps in FILE (tap, key, wait, expect, screenshot, quit); exit "
         "0 when every step passed, 4 at the first that did not.",
         [](Options& o, const std::string& v) {
             o.script = v;
             return !v.empty();
         }},
        {"--network-probe", "URL",
         "The address the network watch sends its HEAD probe to every 2 s (default: the "
         "settings file's, empty on the desktop); empty turns the watch off.",
         [](Options& o, const std::string& v) {
             // Empty text is accepted on purpose: it sets the optional to an empty string, which
             // turns the watch off, while an unset optional leaves the address to the settings
             // file.
             o.networkProbe = v;
             return true;
         }},
        {"--analytics-log", "FILE",
         "Append every analytics event and user-property set to FILE, one JSON line each.",
         [](Options& o, const std::string& v) {
             o.analyticsLog = v;
             return !v.empty();
         }},
        {"--platform-sim", "FILE",
         "Run inside a simulated host activity described by the JSON file FILE (adverts, "
         "purchases, remote configuration, country, network); it logs every call.",
         [](Options& o, const std::string& v) {
             o.platformSim = v;
             return !v.empty();
         }},
        {"--autoplay", nullptr,
         "Play a level by itself (with --song and --car) and print its result as one JSON line "
         "(headless unless --screenshot); =reckless steers into traps, =idle never steers.",
         [](Options& o, const std::string& v) {
             // A mode is read only after '='. In "--autoplay reckless" the flag gets an empty
             // value and means Careful, and "reckless" is then looked up as an option of its own
             // and refused as unknown.
             if (v.empty())
                 o.autoplay = AutoplayMode::Careful;
             else if (v == "reckless")
                 o.autoplay = AutoplayMode::Reckless;
             else if (v == "idle")
                 o.autoplay = AutoplayMode::Idle;
             else
                 return false;
             return true;
         },
         "reckless|idle"},
        {"--song", "N",
         "The song to play (default: the first of the song order); \"all\" plays every "
         "shipped song in turn under --autoplay.",
         [](Options& o, const std::string& v) {
             // Assigned on every use, not only for "all", so the last --song wins: "--song all
             // --song 3" ends with allSongs false and song 3.
             o.allSongs = v == "all";
             if (o.allSongs) return true;
             return ParseId(v, o.song);
         }},
        {"--levels", "N",
         "Under --autoplay, play N levels in a row through the result screens: a win goes on to "
         "the next song, a loss replays; one JSON line per level with the balances after it.",
         [](Options& o, const std::string& v) {
             uint64_t levels = 0;
             // At least one level, at most 100000. The optional stays unset without this option,
             // which is how a plain --autoplay run is told from a run of several levels.
             if (!ParseCount(v, levels) || levels < 1 || levels > 100000) return false;
             o.levels = levels;
             return true;
         }},
        {"--revive", "yes|no", "Under --autoplay --levels, take the revive offer or decline it (default no).",
         [](Options& o, const std::string& v) {
             // Only these two exact words are accepted, so a slip such as "Yes" is an error and
             // does not silently count as no.
             if (v != "yes" && v != "no") return false;
             o.revive = v == "yes";
             return true;
         }},
        {"--car", "N", "The car to drive (default 1).",
         [](Options& o, const std::string& v) { return ParseId(v, o.car); }},
        {"--fps", "F",
         "Frames per second of the fixed step under --autoplay and --screenshot, 1..1000 "
         "(default 120).",
         [](Options& o, const std::string& v) {
             uint64_t fps = 0;
             if (!ParseCount(v, fps) || fps < 1 || fps > kMaxFps) return false;
             o.fps = fps;
             return true;
         }},
        {"--screenshot", "FILE",
         "Open the window, play until the level clock reaches --at, write the frame to FILE "
         "(PNG) and exit.",
         [](Options& o, const std::string& v) {
             o.screenshot = v;
             return !v.empty();
         }},
        {"--at", "SECONDS", "Level-clock seconds at which --screenshot is taken (default 5).",
         [](Options& o, const std::string& v) { return ParseSeconds(v, o.at); }},
        {"--fps-log", "FILE",
         "Write one line per frame to FILE: frame, logic, render and present time (ms) and draw "
         "calls.",
         [](Options& o, const std::string& v) {
             o.fpsLog = v;
             return !v.empty();
         }},
        {"--anti-aliasing", "fxaa|msaa|off",
         "How edges are smoothed: fxaa (default) filters the finished picture, msaa draws with "
         "4x multisampling where the driver offers it, off leaves them stepped.",
         [](Options& o, const std::string& v) {
             static const std::pair<const char*, engine::AntiAliasing> kNames[] = {
                 {"fxaa", engine::AntiAliasing::EdgeFilter},
                 {"msaa", engine::AntiAliasing::Multisampling},
                 {"off", engine::AntiAliasing::Off}};
             // Exact, case-sensitive match. A name that is not in the table falls through to the
             // false below and leaves the mode as it was.
             for (const auto& [name, mode] : kNames) {
                 if (v != name) continue;
                 o.antiAliasing = mode;
                 return true;
             }
             return false;
         }},
        {"--no-msaa", nullptr,
         "Never draw with multisampling (what --anti-aliasing msaa asks for becomes fxaa).",
         [](Options& o, const std::string& v) {
             if (o.antiAliasing == engine::AntiAliasing::Multisampling)
                 o.antiAliasing = engine::AntiAliasing::EdgeFilter;
             return v.empty();
         }},
        {"--no-glow", nullptr, "Draw without the glow of bright parts.",
         [](Options& o, const std::string& v) {
             o.glow = false;
             return v.empty();
         }},
        {"--latency-ms", "N",
         "How many milliseconds late the sound reaches you (-1000..1000); saved for later runs.",
         [](Options& o, const std::string& v) {
             // Parsed as a signed int instead of through ParseCount, since negative values are
             // allowed: "-40" is fine, "+40" is not. A number too large for an int sets the error
             // and is refused as well.
             int ms = 0;
             auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), ms);
             if (error != std::errc() || end != v.data() + v.size() || ms < -1000 || ms > 1000)
                 return false;
             o.latencyMs = ms;
             return true;
         }},
        {"--window", "WxH",
         "Open the window at W by H pixels (default 540x960); --screenshot draws at that size.",
         [](Options& o, const std::string& v) {
             // The optional is filled only after the whole size has passed, so its presence means
             // a usable width and height.
             WindowSize size;
             if (!ParseWindowSize(v, size)) return false;
             o.window = size;
             return true;
         }},
        {"--data-dir", "DIR", "Keep the player's data in DIR instead of the user's data folder.",
         [](Options& o, const std::string& v) {
             o.dataDir = v;
             return !v.empty();
         }},
        // Songs of the player's own.
        {"--import-song", "FILE",
         "Make a level of a music file (MP3, OGG, FLAC, WAV) and add it to the song list.",
         [](Options& o, const std::string& v) {
             o.importSong = v;
             return !v.empty();
         }},
        {"--difficulty", "D", "The imported song's difficulty: easy (default), hard or crazy.",
         [](Options& o, const std::string& v) {
             // The text itself is kept, not an enum, so these three spellings are what the code
             // reading importDifficulty has to know.
             o.importDifficulty = v;
             return v == "easy" || v == "hard" || v == "crazy";
         }},
        {"--title", "T", "The imported song's title (default: its tags, else the file name).",
         [](Options& o, const std::string& v) {
             o.importTitle = v;
             return !v.empty();
         }},
        {"--artist", "A", "The imported song's artist (default: its tags).",
         [](Options& o, const std::string& v) {
             o.importArtist = v;
             return !v.empty();
         }},
        {"--remove-song", "ID", "Remove imported song ID (1001 and up) and its files.",
         [](Options& o, const std::string& v) {
             uint64_t id = 0;
             // Imported songs are numbered from 1001, so a lower id is refused here. ParseId has
             // already capped the id, which makes the cast to int exact.
             if (!ParseId(v, id) || id < 1001) return false;
             o.removeSong = static_cast<int>(id);
             return true;
         }},
    };
    return rows;
}

}  // namespace

std::string UsageLine() {
    return "usage: tempolane [options]   (tempolane --help lists them)";
}

std::string HelpText() {
    std::ostringstream out;
    out << "Tempo Lane, a music rhythm racing game.\n\n" << UsageLine() << "\n\noptions:\n";
    for (const auto& row : Rows()) {
        // Builds the left column, such as "--frames N" or "--autoplay[=reckless|idle]".
        std::string left =
            std::string(row.name) + (row.valueName ? std::string(" ") + row.valueName : "") +
            (row.inlineValueName ? std::string("[=") + row.inlineValueName + "]" : "");
        // Pads the left column to 22 characters: "--frames N" has 10 and gets 12 spaces. Longer
        // ones, such as "--anti-aliasing fxaa|msaa|off" with 29, get a single space so that the
        // help never touches them.
        out << "  " << left << std::string(left.size() < 22 ? 22 - left.size() : 1, ' ') << row.help
            << "\n";
    }
    return out.str();
}

// Expects the arguments without the program's name, since anything that matches no row is an
// error. Options apply from left to right, so a repeated one normally overrides the earlier. After
// an error the options are only partly filled in, and the caller must check error before using
// them.
ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        // Tells "--network-probe=" with its empty value from an option with no '=' at all; the
        // value string is empty in both cases.
        bool inlineValue = false;
        // Only arguments starting with "--" are split, and only at the first '=', so "--title=a=b"
        // gives the title "a=b".
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        const OptionRow* row = nullptr;
        for (const auto& r : Rows())
            if (arg == r.name) row = &r;
        if (!row) {
            result.error = "unknown option: " + args[i];
            return result;
        }
        // The next argument is taken as it stands, even when it starts with a dash; "--latency-ms
        // -40" depends on that. Stepping i past it keeps it from being read as an option.
        if (row->valueName && !inlineValue) {
            if (i + 1 >= args.size()) {
                result.error = std::string(row->name) + " needs a value (" + row->valueName + ")";
                return result;
            }
            value = args[++i];
        } else if (!row->valueName && inlineValue && !row->inlineValueName) {
            result.error = std::string(row->name) + " takes no value";
            return result;
        }
        // A row without a value still reaches this call with empty text, which is how flags get
        // set.
        if (!row->apply(result.options, value)) {
            result.error = "bad value for " + std::string(row->name) + ": " + value;
            return result;
        }
    }
    return result;
}

}  // namespace tempolane
