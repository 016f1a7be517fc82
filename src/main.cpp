/*
 * Parses the arguments and either reports or starts the app. A parse error is tested first and
 * exits with 2, so it wins over help and version, which both exit with 0.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"

int main(int argc, char** argv) {
    // Skips argv[0], which goes to RunApp separately.
    std::vector<std::string> args(argv + 1, argv + argc);
    tempolane::ParseResult parsed = tempolane::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "tempolane: " << parsed.error << "\n" << tempolane::UsageLine() << "\n";
        return 2;
    }
    if (parsed.options.showHelp) {
        std::cout << tempolane::HelpText();
        return 0;
    }
    if (parsed.options.showVersion) {
        std::cout << tempolane::kVersion << "\n";
        return 0;
    }
    return tempolane::RunApp(parsed.options, argv[0]);
}
