/*
 * Checks finished art by reading it back as bytes and JSON, and reports problems as text, with an
 * empty result meaning a pass. ReferenceProblems drives the address check: it lists the templates
 * under the roots, collects the addresses in each and passes them to CheckOne, which finds the
 * file and hands its bytes to PngSize or MeshFileProblems. Where roots share a relative path, the
 * earlier root wins, for templates and for the files they name. CarPrefabProblems stands apart and
 * checks one parsed car template for the structure and collider size expected of it.
 */
#include "art_check.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "canvas.h"
#include "charting/car_reach.h"

namespace tempolane::content {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Reads in binary mode because the PNG signature holds line-end bytes that a text mode could
// translate. A file that cannot be opened gives an empty string, which the JSON parsers reject and
// PngSize answers with {0, 0}.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Walks arrays and objects to any depth and looks at values, not at object keys. The set keeps one
// copy of an address that a template uses several times. The suffix match is case-sensitive, so an
// address ending in ".PNG" is not collected.
void CollectAddresses(const Json& value, std::set<std::string>& out) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (text.starts_with("Assets/") && (text.ends_with(".png") || text.ends_with(".json")))
            out.insert(text);
    } else if (value.is_structured()) {
        for (const Json& item : value) CollectAddresses(item, out);
    }
}

// The tolerance allows for rounding when a float is written as decimal text and read back. A value
// that is not a number simply fails to match.
bool Near(const Json& value, float expected) {
    return value.is_number() && std::fabs(value.get<float>() - expected) < 1e-4f;
}

// Returns a pointer into the caller's JSON, valid only while that document lives unchanged, or
// null when there is no such component. The first match wins.
const Json* ComponentOf(const Json& object, const std::string& type) {
    if (!object.contains("components")) return nullptr;
    for (const Json& component : object["components"])
        if (component.value("type", "") == type) return &component;
    return nullptr;
}

const Json* ChildNamed(const Json& object, const std::string& name) {
    if (!object.contains("children")) return nullptr;
    for (const Json& child : object["children"])
        if (child.value("name", "") == name) return &child;
    return nullptr;
}

// Returns an empty string when the address is good. The first root holding the file settles the
// answer, so a faulty copy there is reported even if a later root has a whole one. For a mesh only
// the first problem is passed on.
std::string CheckOne(const std::string& address, const std::vector<fs::path>& roots) {
    // Drops the prefix that CollectAddresses has already made sure of:
    // "Assets/Models/Level/Note.json" becomes "Models/Level/Note.json", which is then joined to
    // each root.
    const std::string relative = address.substr(std::string("Assets/").size());
    for (const fs::path& root : roots) {
        const fs::path file = root / relative;
        if (!fs::is_regular_file(file)) continue;
        const std::string bytes = ReadAll(file);
        if (address.ends_with(".png")) {
            auto [width, height] = PngSize(bytes);
            if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))
                return address + " is " + std::to_string(width) + "x" + std::to_string(height) +
                       ", not a power of two on both sides";
            return "";
        }
        std::vector<std::string> problems = MeshFileProblems(bytes);
        return problems.empty() ? "" : address + ": " + problems.front();
    }
    return address + " names no file";
}

}  // namespace

std::pair<int, int> PngSize(const std::string& bytes) {
    // A PNG opens with an 8-byte signature, a 4-byte chunk length and the type "IHDR" at offset
    // 12, followed by width at 16 and height at 20. Hence 24 bytes are the least that can be read.
    static const std::string signature = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 24 || bytes.compare(0, 8, signature) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    // PNG integers are big-endian: bytes 00 00 02 00 give 512. The cast to uint8_t matters because
    // a plain char may be signed, and a byte of 0x80 or more would then spread ones over the
    // higher bits.
    auto word = [&](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
        return static_cast<int>(value);
    };
    return {word(16), word(20)};
}

std::vector<std::string> MeshFileProblems(const std::string& text) {
    Json mesh = Json::parse(text, nullptr, false);
    // The checks up to the field loop return at once, because everything after them relies on
    // having four arrays to measure.
    if (mesh.is_discarded() || !mesh.is_object()) return {"not a JSON object"};
    for (const char* field : {"positions", "normals", "uvs", "indices"})
        if (!mesh.contains(field) || !mesh[field].is_array())
            return {std::string("no \"") + field + "\" array"};
    // Integer division rounds down, so 10 position numbers count as 3 vertices and the remainder
    // is reported next. Three vertices then call for 9 normal numbers and 6 uv numbers.
    const size_t vertices = mesh["positions"].size() / 3;
    std::vector<std::string> problems;
    if (mesh["positions"].size() % 3 != 0 || vertices == 0)
        problems.push_back("positions are not whole x, y, z triples");
    if (mesh["normals"].size() != vertices * 3)
        problems.push_back("a normal for every vertex is missing");
    if (mesh["uvs"].size() != vertices * 2) problems.push_back("a uv for every vertex is missing");
    const Json& indices = mesh["indices"];
    if (indices.empty() || indices.size() % 3 != 0)
        problems.push_back("indices are not whole triangles");
    // The type is tested before the value is read, so negative and fractional indices are refused
    // too. With 3 vertices the valid indices are 0 to 2. The loop stops at the first bad one to
    // keep a broken mesh to a single message.
    for (const Json& index : indices) {
        if (!index.is_number_unsigned() || index.get<size_t>() >= vertices) {
            problems.push_back("an index names no vertex");
            break;
        }
    }
    return problems;
}

std::vector<std::string> CarPrefabProblems(const Json& prefab) {
    namespace reach = charting::reach;
    std::vector<std::string> problems;
    if (prefab.value("tag", "") != "Player") problems.push_back("the car is not tagged \"Player\"");
    const Json* collider = ComponentOf(prefab, "BoxCollider");
    if (!collider || !collider->contains("size") || (*collider)["size"].size() != 3) {
        problems.push_back("the car has no box collider with a size");
    } else {
        // The size is x, y, z: x is compared with the full width and z with the full length, each
        // twice the half size that the charting code uses. The height is left free. A change to
        // those constants therefore needs new car templates.
        const Json& size = (*collider)["size"];
        if (!Near(size[0], 2 * reach::kCarHalfWidth) || !Near(size[2], 2 * reach::kCarHalfLength))
            problems.push_back("the collider is " + size.dump() + "; the level's reach needs " +
                               std::to_string(2 * reach::kCarHalfWidth) + " across and " +
                               std::to_string(2 * reach::kCarHalfLength) + " long");
    }
    // Each step yields null when the one before it is null or has no children, so a gap at any
    // level ends in the single message below. The contains tests must come first, as indexing a
    // const JSON object with an absent key is undefined.
    const Json* children = prefab.contains("children") ? &prefab["children"] : nullptr;
    const Json* model = children && !children->empty() ? &(*children)[0] : nullptr;
    const Json* body = model && model->contains("children") && !(*model)["children"].empty()
                           ? &(*model)["children"][0]
                           : nullptr;
    if (!body || !ComponentOf(*body, "MeshRenderer"))
        problems.push_back(
            "the first child of the model's first child has no mesh renderer (the body)");
    // The trails are found by name among the template's direct children, while the particle system
    // is found by place and must sit on the trail's first child.
    for (const char* name : {"Trail (1)", "Trail (2)"}) {
        const Json* trail = ChildNamed(prefab, name);
        const bool sparks = trail && trail->contains("children") && !(*trail)["children"].empty() &&
                            ComponentOf((*trail)["children"][0], "ParticleSystem");
        if (!trail || !ComponentOf(*trail, "TrailRenderer") || !sparks)
            problems.push_back(
                std::string("\"") + name +
                "\" needs a trail renderer and a particle system as its first child");
    }
    return problems;
}

std::vector<std::string> ReferenceProblems(const std::vector<fs::path>& roots) {
    std::vector<std::string> problems;
    // Holds paths relative to their root, so a template present under several roots is checked
    // once.
    std::set<fs::path> templates;
    for (const fs::path& root : roots) {
        // With an error code the directory walk does not throw; a root that cannot be opened just
        // ends the loop and adds no templates.
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(root, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error))
            if (it->path().extension() == ".prefab")
                templates.insert(fs::relative(it->path(), root));
    }
    for (const fs::path& relative : templates) {
        Json prefab;
        // Takes the copy from the first root that has the template, in step with how CheckOne
        // picks files.
        for (const fs::path& root : roots) {
            if (!fs::is_regular_file(root / relative)) continue;
            prefab = Json::parse(ReadAll(root / relative), nullptr, false);
            break;
        }
        if (prefab.is_discarded()) {
            problems.push_back(relative.string() + ": not valid JSON");
            continue;
        }
        // A fresh set for each template, so a bad address is reported once for every template that
        // uses it.
        std::set<std::string> addresses;
        CollectAddresses(prefab, addresses);
        for (const std::string& address : addresses)
            if (std::string problem = CheckOne(address, roots); !problem.empty())
                problems.push_back(relative.string() + ": " + problem);
    }
    return problems;
}

}  // namespace tempolane::content
