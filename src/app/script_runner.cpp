/*
 * Turns script text into checked steps and plays them against a MainSession, frame by frame.
 * ParseScript reads the whole text first and gives either the steps or one error, so the runner
 * can rely on known keys and bounded waits. BeforeFrame then runs steps from next_ until one has
 * to wait, presses something, fails or ends the script. A press is remembered in lift_, keyUp_ or
 * buttonUp_, and a later call lets it go before further steps run.
 */
#include "app/script_runner.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <sstream>
#include <utility>

#include "app/main_session.h"
#include "engine/math/number_text.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace tempolane {

namespace {

// The touch a script makes: clear of the mouse's finger 0 and the key controls' finger.
constexpr int kScriptFinger = 7;
// Inclusive, in seconds. The message in Check spells the same limit out as 3600, so the two change
// together.
constexpr double kLongestWait = 3600.0;

using Kind = ScriptStep::Kind;

// Names must be lower case, because Check lowers the argument before the lookup. The count is
// written by hand: one larger than the list would leave null names for Lookup to compare.
constexpr std::array<std::pair<const char*, engine::Key>, 11> kKeys{{
    {"left", engine::Key::Left}, {"right", engine::Key::Right}, {"up", engine::Key::Up},
    {"down", engine::Key::Down}, {"a", engine::Key::A}, {"d", engine::Key::D},
    {"space", engine::Key::Space}, {"enter", engine::Key::Enter},
    {"escape", engine::Key::Escape}, {"esc", engine::Key::Escape}, {"f11", engine::Key::F11},
}};
// No name here is also in kKeys; Run asks kKeys first, so a shared name would never reach the pad.
constexpr std::array<std::pair<const char*, engine::PadButton>, 7> kButtons{{
    {"pad-a", engine::PadButton::A}, {"pad-b", engine::PadButton::B},
    {"pad-start", engine::PadButton::Start}, {"pad-left", engine::PadButton::DpadLeft},
    {"pad-right", engine::PadButton::DpadRight}, {"pad-up", engine::PadButton::DpadUp},
    {"pad-down", engine::PadButton::DpadDown},
}};

template <class T, size_t N>
std::optional<T> Lookup(const std::array<std::pair<const char*, T>, N>& table,
                        const std::string& name) {
    for (const auto& [text, value] : table)
        if (name == text) return value;
    return std::nullopt;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// non-ASCII bytes are where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<Kind> KindOf(const std::string& word) {
    static constexpr std::array<std::pair<const char*, Kind>, 6> kinds{{
        {"tap", Kind::Tap}, {"key", Kind::Key}, {"wait", Kind::Wait}, {"expect", Kind::Expect},
        {"screenshot", Kind::Screenshot}, {"quit", Kind::Quit},
    }};
    return Lookup(kinds, word);
}

// '\r' counts as blank, so a file with Windows line ends reads the same: "  key left\r" becomes
// "key left".
std::string Trim(const std::string& text) {
    const size_t from = text.find_first_not_of(" \t\r");
    if (from == std::string::npos) return "";
    return text.substr(from, text.find_last_not_of(" \t\r") - from + 1);
}

// "why" for a step that cannot be read, or empty.
std::string Check(ScriptStep& step) {
    // Besides judging the step this completes it: a wait gets its seconds and a key its lower-case
    // name, and Run relies on both.
    switch (step.kind) {
        case Kind::Quit:
            return step.argument.empty() ? "" : "quit takes nothing";
        case Kind::Wait: {
            const std::string& text = step.argument;
            const std::optional<double> seconds = engine::ParseDouble(text);
            step.seconds = seconds.value_or(0.0);
            // The finite test is needed for NaN, which is neither below 0 nor above the limit and
            // would slip past both comparisons.
            if (!seconds || !std::isfinite(*seconds) || *seconds < 0.0 || *seconds > kLongestWait)
                return "wait takes seconds from 0 to 3600, not \"" + text + "\"";
            return "";
        }
        case Kind::Key:
            step.argument = Lower(step.argument);
            if (Lookup(kKeys, step.argument) || Lookup(kButtons, step.argument)) return "";
            return "no key is called \"" + step.argument + "\"";
        case Kind::Tap:
        case Kind::Expect:
        case Kind::Screenshot:
            return step.argument.empty() ? "this step needs an argument" : "";
    }
    return "";
}

// Whether `object`'s path from the scene's root ends with `path` ("A/B/C").
bool PathEndsWith(const engine::GameObject& object, std::string_view path) {
    // Compares from the end, climbing one parent per name. For "B/C" the object must be called C
    // and its parent B; what lies above B is not looked at. A path with more names than ancestors
    // fails on the null node.
    const engine::GameObject* node = &object;
    while (!path.empty()) {
        if (!node) return false;
        const size_t slash = path.rfind('/');
        const std::string_view last =
            slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (node->name() != last) return false;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
        node = node->parent();
    }
    return true;
}

// Depth first, a parent before its children, so the first of several matches wins. An inactive
// object hides its whole branch, and a match without a RectTransform is passed over while its
// children are still searched. `from` itself is not tested.
engine::GameObject* FindShown(engine::GameObject& from, const std::string& path) {
    for (size_t i = 0; i < from.childCount(); ++i) {
        engine::GameObject* child = from.child(i);
        if (!child->activeInHierarchy()) continue;
        if (PathEndsWith(*child, path) && child->GetComponent<engine::RectTransform>())
            return child;
        if (engine::GameObject* found = FindShown(*child, path)) return found;
    }
    return nullptr;
}

std::string Joined(const std::vector<std::string>& names) {
    if (names.empty()) return "none";
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

}  // namespace

// One bad line drops every step, so nothing of a faulty script is played. Text without steps is no
// error; its run passes at the first BeforeFrame.
ParsedScript ParseScript(const std::string& text) {
    ParsedScript parsed;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // '#' cuts the line wherever it stands, so an argument cannot contain one: "tap A#2" reads
        // as "tap A".
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const size_t space = line.find_first_of(" \t");
        ScriptStep step;
        step.line = number;
        const std::string word = Lower(line.substr(0, space));
        // Only the first blank separates, so "tap Menu/Play Button" keeps "Menu/Play Button" as
        // its argument.
        step.argument = space == std::string::npos ? "" : Trim(line.substr(space));
        std::optional<Kind> kind = KindOf(word);
        // The comma stores the kind before Check switches on it.
        std::string why = kind ? (step.kind = *kind, Check(step)) : "no step is called \"" + word + "\"";
        if (!why.empty()) {
            parsed.error = "line " + std::to_string(number) + ": " + why;
            parsed.steps.clear();
            return parsed;
        }
        parsed.steps.push_back(std::move(step));
    }
    return parsed;
}

void ScriptRunner::Fail(const ScriptStep& step, std::string why) {
    status_ = Status::Failed;
    failedLine_ = step.line;
    failure_ = std::move(why);
}

// Presses the middle of the control, halfway between two opposite corners: (100, 40) and (300, 80)
// give (200, 60). The control itself is not told; the touch goes through the input like a
// finger's. False when nothing shown matches.
bool ScriptRunner::Tap(const std::string& path, MainSession& session) {
    engine::GameObject* control = FindShown(session.engine().scene().root(), path);
    if (!control) return false;
    const auto corners = control->GetComponent<engine::RectTransform>()->WorldCorners();
    const engine::Vec2 centre = (corners[0] + corners[2]) * 0.5f;
    auto* canvas = control->GetComponentInParent<engine::Canvas>();
    const engine::Vec2 point = canvas ? canvas->CanvasToScreen(centre) : centre;
    session.engine().input().Press(kScriptFinger, point);
    lift_ = point;
    return true;
}

ScriptRunner::Status ScriptRunner::BeforeFrame(MainSession& session, engine::KeyInput& keys,
                                               double now) {
    // What the last step pressed goes up a frame later, so the frame saw it held.
    if (lift_) {
        // Lifting a touch uses up the whole call. A tap in frame 1 is lifted in frame 2, and the
        // next step runs in frame 3; after a key it already runs in frame 2.
        session.engine().input().Release(kScriptFinger, *lift_);
        lift_.reset();
        return status_;
    }
    if (keyUp_) keys.SetKey(*std::exchange(keyUp_, std::nullopt), false);
    if (buttonUp_) keys.SetButton(*std::exchange(buttonUp_, std::nullopt), false);
    while (status_ == Status::Running) {
        if (next_ >= steps_.size()) {
            status_ = Status::Passed;
            break;
        }
        // Only an unfinished wait returns false; next_ then stays, and the same step is asked
        // again next frame.
        if (!Run(steps_[next_], session, keys, now)) break;
        ++next_;
        // A touch or a key takes its frame before anything else happens.
        if (lift_ || keyUp_ || buttonUp_) break;
    }
    return status_;
}

bool ScriptRunner::Run(const ScriptStep& step, MainSession& session, engine::KeyInput& keys,
                       double now) {
    switch (step.kind) {
        case Kind::Quit:
            status_ = Status::Passed;
            return true;
        case Kind::Wait:
            // The deadline is set on the first visit only: a wait of 0.5 met at 2.0 ends at 2.5,
            // however many frames ask. The tiny slack below keeps rounding in the summed time from
            // costing an extra frame.
            if (!waitUntil_) waitUntil_ = now + step.seconds;
            if (now + 1e-9 < *waitUntil_) return false;
            waitUntil_.reset();
            return true;
        case Kind::Key:
            if (auto key = Lookup(kKeys, step.argument)) {
                keys.SetKey(*key, true);
                keyUp_ = *key;
            } else if (auto button = Lookup(kButtons, step.argument)) {
                keys.SetButton(*button, true);
                buttonUp_ = *button;
            }
            return true;
        case Kind::Tap:
            if (!Tap(step.argument, session))
                Fail(step, "no control \"" + step.argument + "\" is shown (views shown: " +
                               Joined(session.ShownViews()) + ")");
            return true;
        case Kind::Expect:
            if (!session.Shows(step.argument))
                Fail(step, step.argument + " is not shown; shown are: " +
                               Joined(session.ShownViews()));
            return true;
        case Kind::Screenshot: {
            // This reason stands when no screenshot function was given.
            std::string why = "a screenshot needs the window";
            if (!screenshot_ || !screenshot_(step.argument, why))
                Fail(step, "screenshot " + step.argument + ": " + why);
            return true;
        }
    }
    return true;
}

}  // namespace tempolane
