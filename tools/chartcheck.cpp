// Checks chart files and prints a summary of each, and any errors with the
// group index and the reason (--quiet: the summary of failing charts only). Exits with 1 when any
// chart has an error.
//
//   tempolane_chartcheck [--quiet] <chart.json>...

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "content/chart_check.h"

using namespace tempolane::content;

int main(int argc, char** argv) {
    bool quiet = false;
    int failed = 0, files = 0;
    for (int i = 1; i < argc; ++i) {
        std::string file = argv[i];
        if (file == "--quiet") {
            quiet = true;
            continue;
        }
        ++files;
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
            ++failed;
            continue;
        }
        std::stringstream text;
        text << in.rdbuf();
        ChartReport report = CheckChartText(text.str());
        for (const ChartIssue& issue : report.errors)
            std::fprintf(stderr, "%s\n", FormatIssue(file, issue).c_str());
        if (!report.Ok()) ++failed;
        // A failing chart's figures help find what went wrong.
        if (!report.Ok() || !quiet)
            std::printf("%s: %s\n", file.c_str(), FormatSummary(report.summary).c_str());
    }
    if (files == 0) {
        std::fprintf(stderr, "usage: %s [--quiet] <chart.json>...\n", argv[0]);
        return 2;
    }
    return failed ? 1 : 0;
}
