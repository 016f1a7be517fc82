// Reads the order of engine folders and of layers from src/engine/README.md
// and checks every #include under src/ against it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Order = std::map<std::string, std::set<std::string>>;

// TEMPOLANE_ASSETS must not end in a slash: parent_path would then strip only the slash, and src
// would be looked for inside the assets folder instead of beside it.
const fs::path kSource = fs::path(TEMPOLANE_ASSETS).parent_path() / "src";
// The engine context: it may include every folder, and no folder includes it.
const std::string kTop = "engine.h";

// Strips spaces and tabs only. Text made of nothing else gives an empty string, which Split uses
// to drop blank parts.
std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Blank parts vanish, so "a, ,b" gives a and b, and an empty cell gives no names at all.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        if (!Trim(part).empty()) parts.push_back(Trim(part));
    return parts;
}

// The rows of the first table after `heading`: each name of a row (a row may
// name several, which then share it) -> the names it builds on, its own row's included.
Order ReadTable(const std::string& readme, const std::string& heading) {
    Order order;
    // When the heading is absent, find returns npos and substr throws std::out_of_range, so the
    // test fails instead of going on with an empty order.
    std::stringstream in(readme.substr(readme.find(heading)));
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        // Prose between the heading and the table is skipped; once the table has begun, the first
        // line without a leading bar ends it.
        if (line.rfind('|', 0) != 0) {
            if (inTable) break;
            continue;
        }
        std::vector<std::string> cells;
        // Dropping the leading bar makes cells[0] the first column: "| a, b | c |" gives the cells
        // "a, b" and "c".
        std::stringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');) cells.push_back(Trim(cell));
        if (!inTable || cells.empty() || cells[0].rfind("--", 0) == 0) {
            inTable = true;  // the header and the rule under it
            continue;
        }
        const std::vector<std::string> names = Split(cells[0], ',');
        std::set<std::string> below;
        if (cells.size() > 1)
            for (const std::string& name : Split(cells[1], ',')) below.insert(name);
        // The row "a, b | c" becomes a -> {c, =b} and b -> {c, =a}. The "=" marks a peer, which
        // Reachable must not follow: going from a to b and back to a would look like a cycle.
        for (const std::string& name : names) {
            order[name] = below;
            for (const std::string& peer : names)
                if (peer != name) order[name].insert("=" + peer);
        }
    }
    return order;
}

// Everything each name reaches through the names it builds on; fails on a cycle.
Order Reachable(const Order& order) {
    // A depth-first walk that stores each finished set, so a name shared by several others is
    // worked out once. With a on b and b on c, the set for a is {a, b, c}. Returned references
    // stay valid while the map grows, as std::map does not move its elements.
    Order reach;
    std::set<std::string> visiting;
    std::function<const std::set<std::string>&(const std::string&)> visit =
        [&](const std::string& name) -> const std::set<std::string>& {
        if (auto it = reach.find(name); it != reach.end()) return it->second;
        // The name is already on the path being walked, so it builds on itself. Returning the
        // still empty set ends the recursion; the outer call for that name fills it in later.
        if (!visiting.insert(name).second) {
            ADD_FAILURE() << "the declared order has a cycle through " << name;
            return reach[name];
        }
        // A name reaches itself, which is what lets files of one folder include each other.
        std::set<std::string> all{name};
        if (auto it = order.find(name); it != order.end()) {
            for (const std::string& below : it->second) {
                if (below.rfind('=', 0) == 0) {
                    // Adding the peer's name is enough, because peers share one row and so build
                    // on the same names.
                    all.insert(below.substr(1));  // a peer of the same row
                    continue;
                }
                // An undeclared name is reported but still visited, and then reaches only itself.
                if (!order.count(below)) ADD_FAILURE() << name << " builds on unknown " << below;
                const auto& sub = visit(below);
                all.insert(sub.begin(), sub.end());
            }
        }
        visiting.erase(name);
        return reach[name] = all;
    };
    for (const auto& [name, below] : order) visit(name);
    return reach;
}

// A file that cannot be opened gives an empty string, which SetUp relies on to notice an absent
// README.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `file` is relative to the folder searched, and `target` is the text between the quotes, exactly
// as written.
struct Include {
    fs::path file;
    std::string target;
};

std::vector<Include> IncludesUnder(const fs::path& root) {
    std::vector<Include> found;
    // Matches only the quoted form, so angle-bracket includes are not collected. The hash must be
    // the first thing on the line after blanks, which leaves out lines commented out with slashes.
    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::stringstream in(ReadFile(entry.path()));
        for (std::string line; std::getline(in, line);) {
            std::smatch match;
            if (std::regex_search(line, match, include))
                found.push_back({fs::relative(entry.path(), root), match[1]});
        }
    }
    return found;
}

// The layer of a file under src/ (main.cpp belongs to the app).
std::string LayerOf(const fs::path& file) {
    auto first = file.begin();
    // "engine/json/fields.h" gives "engine", while a path of a single part has no folder and gives
    // "app".
    return std::next(first) == file.end() ? "app" : first->string();
}

// The engine folder of a file under src/engine/ (the top files are the context).
std::string FolderOf(const fs::path& fileInEngine) {
    auto first = fileInEngine.begin();
    return std::next(first) == fileInEngine.end() ? kTop : first->string();
}

class IncludeOrder : public ::testing::Test {
  protected:
    // Both tables must give at least one name: with no layers declared, the include test would
    // skip each target and pass without checking anything.
    void SetUp() override {
        const std::string readme = ReadFile(kSource / "engine" / "README.md");
        ASSERT_FALSE(readme.empty()) << "src/engine/README.md is missing";
        folders_ = Reachable(ReadTable(readme, "# The order of the engine's folders"));
        layers_ = Reachable(ReadTable(readme, "## The layers above the engine"));
        ASSERT_FALSE(folders_.empty());
        ASSERT_FALSE(layers_.empty());
    }

    Order folders_;
    Order layers_;
};

// Each include passes through the checks in order: the layers first, then who may include the
// engine context, and last the folders within the engine. An include is reported at most once, by
// the first check it fails.
TEST_F(IncludeOrder, EveryIncludeUnderSrcPointsDownTheDeclaredOrder) {
    std::vector<std::string> wrong;
    for (const Include& include : IncludesUnder(kSource)) {
        const fs::path target(include.target);
        const std::string from = LayerOf(include.file);
        const std::string to = target.begin()->string();
        // The first part of the target decides. A bare "fields.h" names no layer and is skipped,
        // even before the including file's own layer is looked at.
        if (!layers_.count(to)) continue;  // a header beside the file or a library's
        if (!layers_.count(from)) {
            wrong.push_back(include.file.string() + ": in no declared layer");
            continue;
        }
        if (!layers_.at(from).count(to)) {
            wrong.push_back(include.file.string() + " (" + from + ") includes " + include.target);
            continue;
        }
        // Reaching the engine layer does not give the right to its context. Includes from within
        // the engine pass here and are judged by the folder rule below.
        if (include.target == "engine/" + kTop && from != "app" && from != "engine") {
            wrong.push_back(include.file.string() + " (" + from +
                            ") includes the engine context, which only the app knows");
            continue;
        }
        if (from != "engine" || to != "engine") continue;
        const std::string source = FolderOf(include.file.lexically_relative("engine"));
        const std::string folder = FolderOf(target.lexically_relative("engine"));
        // The files directly in src/engine are the context, so they may include any folder.
        if (source == kTop) continue;
        // The context is refused to the folders by name, since it has no place in the table. A
        // folder that is not declared fails here too.
        if (folder == kTop || !folders_.count(source) || !folders_.at(source).count(folder))
            wrong.push_back(include.file.string() + " (" + source + ") includes " + include.target);
    }
    // Gathered into one message so that a single run shows all the offending includes.
    std::string list;
    for (const std::string& line : wrong) list += "\n  " + line;
    EXPECT_TRUE(wrong.empty()) << wrong.size()
                               << " includes run against src/engine/README.md:" << list;
}

// Looks at direct subfolders only. A folder whose files include nothing from the engine would pass
// the include test undeclared, but not this one.
TEST_F(IncludeOrder, EveryEngineFolderIsDeclared) {
    for (const auto& entry : fs::directory_iterator(kSource / "engine")) {
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(folders_.count(entry.path().filename().string()))
            << entry.path().filename() << " is missing from src/engine/README.md";
    }
}

// The include test skips targets in undeclared layers as if they were library headers, so an
// undeclared folder under src has to be caught here.
TEST_F(IncludeOrder, EveryLayerFolderIsDeclared) {
    for (const auto& entry : fs::directory_iterator(kSource)) {
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(layers_.count(entry.path().filename().string()))
            << entry.path().filename() << " is missing from the layers of src/engine/README.md";
    }
}

}  // namespace
