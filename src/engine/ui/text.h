#pragma once
// A run of UTF-8 text drawn in the object's rectangle with the engine's font
// (see text_system.h): size in canvas units, colour, bold, alignment, and
// lines wrapped at the rectangle's width. preferredWidth and preferredHeight
// measure it from the real font, so layouts (a scrolling title, a fitted
// label) can size themselves to the text.

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/text_system.h"

namespace engine {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// One line as the renderer places it: `origin` is the left end of its
// baseline in the object's local units (origin at the pivot).
struct PlacedLine {
    std::string text;
    float width = 0.0f;
    Vec2 origin{0.0f};
};

class Text : public ComponentOf<Text, Graphic> {
  public:
    float fontSize = 14.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    // Breaks lines at the rectangle's width; off, lines run past its edges.
    bool wrap = true;
    float lineSpacing = 1.0f;

    const std::string& text() const { return text_; }
    // Malformed UTF-8 is shown with U+FFFD in place of the bad bytes, with a warning.
    void SetText(std::string text);

    // The widest line, without wrapping.
    float preferredWidth() const;
    // Every line, wrapped at the rectangle's width when wrap is on; 0 for no text.
    float preferredHeight() const;

    // The lines as they fall in the rectangle.
    const TextLayout& layout() const;
    std::vector<PlacedLine> PlacedLines() const;

    // Reads "text", "fontSize", "color", "alignment" (e.g. "MiddleCenter"),
    // "bold", "wrap", "lineSpacing", "raycastTarget".
    void Describe(FieldVisitor& v) override;

  private:
    TextStyle style() const;
    std::optional<float> wrapWidth() const;
    const TextLayout& Cached(std::optional<float> width) const;

    std::string text_;
    struct Cache {
        std::string text;
        TextStyle style;
        std::optional<float> width;
        uint64_t fonts = 0;
        TextLayout layout;
        bool valid = false;
    };
    mutable Cache wrapped_;
    mutable Cache unwrapped_;
};

}  // namespace engine
