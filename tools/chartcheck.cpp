// Checks chart files and prints a summary of each, and any errors with the
// group index and the reason (--quiet: the summary of failing charts only). Exits with 1 when any
// chart has an error. Every chart must keep a car that never steers below a
// star; with --song-list, a chart named by a song's "noteConfigUrl" also meets
// the goals of that song's "difficulty".
//
//   tempolane_chartcheck [--quiet] [--song-list MusicList.json] <chart.json>...

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "charting/chart_check.h"
#include "engine/log/log.h"

using namespace tempolane::charting;

namespace {

std::optional<std::string> ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Difficulty by chart name, from a song list; nothing when it cannot be read.
std::optional<std::map<std::string, std::string>> Difficulties(const std::string& file) {
    std::optional<std::string> text = ReadText(file);
    if (!text) return std::nullopt;
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_array()) return std::nullopt;
    std::map<std::string, std::string> out;
    for (const auto& song : json) {
        if (!song.is_object() || !song.contains("noteConfigUrl") || !song.contains("difficulty") ||
            !song["noteConfigUrl"].is_string() || !song["difficulty"].is_string())
            continue;
        out[song["noteConfigUrl"].get<std::string>()] = song["difficulty"].get<std::string>();
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // The reader's warnings say again what the errors below say by group.
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    bool quiet = false;
    int failed = 0, files = 0;
    std::map<std::string, std::string> difficulties;
    for (int i = 1; i < argc; ++i) {
        std::string file = argv[i];
        if (file == "--quiet") {
            quiet = true;
            continue;
        }
        if (file == "--song-list" && i + 1 < argc) {
            auto list = Difficulties(argv[++i]);
            if (!list) {
                std::fprintf(stderr, "%s: not a song list\n", argv[i]);
                return 2;
            }
            difficulties = std::move(*list);
            continue;
        }
        ++files;
        std::optional<std::string> text = ReadText(file);
        if (!text) {
            std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
            ++failed;
            continue;
        }
        auto song = difficulties.find(std::filesystem::path(file).stem().string());
        ChartReport report =
            CheckChartText(*text, GoalsFor(song == difficulties.end() ? "" : song->second));
        for (const ChartIssue& issue : report.errors)
            std::fprintf(stderr, "%s\n", FormatIssue(file, issue).c_str());
        if (!report.Ok()) ++failed;
        // A failing chart's figures help find what went wrong.
        if (!report.Ok() || !quiet)
            std::printf("%s: %s\n", file.c_str(), FormatSummary(report.summary).c_str());
    }
    if (files == 0) {
        std::fprintf(stderr, "usage: %s [--quiet] [--song-list MusicList.json] <chart.json>...\n",
                     argv[0]);
        return 2;
    }
    return failed ? 1 : 0;
}
