/*
 * Opens a font through FreeType and answers width questions in font units, which are scaled to a
 * size only at the end. Open checks the file and hands the face to the constructor, which reads
 * the metrics once. Advance then goes through AdvanceUnits, which caches each character, and falls
 * back to an estimate when there is no usable glyph. Each face holds a share of the FreeType
 * library, so the library outlives every font using it.
 */
#include "engine/ui/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <mutex>

#include "engine/log/log.h"
#include "engine/ui/utf8.h"

namespace engine {
namespace {

// One FreeType library for the process, kept alive by every face made from it.
std::shared_ptr<FT_LibraryRec_> Library() {
    // Weak, so the library shuts down with the last face and is started afresh by a later Open.
    // The mutex stops two threads from starting it twice.
    static std::weak_ptr<FT_LibraryRec_> shared;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (auto live = shared.lock()) return live;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        Log::Error("Font: FreeType could not start; text is measured approximately");
        return nullptr;
    }
    std::shared_ptr<FT_LibraryRec_> made(library, [](FT_Library l) { FT_Done_FreeType(l); });
    shared = made;
    return made;
}

}  // namespace

// The destructor body runs before the members are destroyed, so the face is closed while its
// library is still alive.
struct Font::Face {
    std::shared_ptr<FT_LibraryRec_> library;
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

Font::Font(std::filesystem::path file, std::unique_ptr<Face> face)
    : file_(std::move(file)), face_(std::move(face)) {
    FT_Face f = face_->face;
    family_ = f->family_name ? f->family_name : "";
    // A "Bold" style of family "Sample" is named "Sample Bold", while "Book" adds nothing.
    if (f->style_name && std::string(f->style_name) != "Book")
        family_ += std::string(" ") + f->style_name;
    // Scale divides by this, so it must not be zero.
    unitsPerEm_ = f->units_per_EM > 0 ? f->units_per_EM : 2048;
    ascentUnits_ = f->ascender;
    // FreeType gives the descender as negative below the baseline; it is stored positive.
    descentUnits_ = -f->descender;
    lineGapUnits_ = f->height > 0 ? f->height : ascentUnits_ + descentUnits_;
    FT_Fixed missing = 0;
    // Glyph 0 is the missing-glyph box. If its advance cannot be read or is not positive, half an
    // em is used.
    if (FT_Get_Advance(f, 0, FT_LOAD_NO_SCALE, &missing) == 0)
        missingUnits_ = static_cast<int32_t>(missing);
    if (missingUnits_ <= 0) missingUnits_ = unitsPerEm_ / 2;
}

Font::~Font() = default;

std::shared_ptr<Font> Font::Open(const std::filesystem::path& file) {
    auto library = Library();
    if (!library) return nullptr;
    auto face = std::make_unique<Face>();
    face->library = library;
    if (FT_New_Face(library.get(), file.c_str(), 0, &face->face) != 0) {
        // Leaves the destructor nothing to close after a failed open.
        face->face = nullptr;
        Log::Warning("Font: FreeType cannot open " + file.string() + " as a font");
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face->face)) {
        Log::Warning("Font: " + file.string() + " is not a scalable font");
        return nullptr;
    }
    return std::shared_ptr<Font>(new Font(file, std::move(face)));
}

// Failures are cached as -1 too, so a missing character is looked up in the font only once. A
// glyph whose advance cannot be read also counts as missing.
int32_t Font::AdvanceUnits(char32_t c) const {
    if (auto it = advances_.find(c); it != advances_.end()) return it->second;
    int32_t units = -1;
    if (FT_UInt glyph = FT_Get_Char_Index(face_->face, c); glyph != 0) {
        FT_Fixed advance = 0;
        if (FT_Get_Advance(face_->face, glyph, FT_LOAD_NO_SCALE, &advance) == 0)
            units = static_cast<int32_t>(advance);
    }
    advances_.emplace(c, units);
    return units;
}

bool Font::HasGlyph(char32_t c) const {
    return AdvanceUnits(c) >= 0;
}

float Font::Advance(char32_t c, float size) const {
    const int32_t units = AdvanceUnits(c);
    // Zero is a valid advance, so only negative values fall back. At 2048 units per em, 1024 units
    // at size 16 measure 8.
    return units >= 0 ? Scale(units, size) : FallbackAdvance(c, size);
}

float Font::FallbackAdvance(char32_t c, float size) const {
    return IsWideChar(c) ? size : Scale(missingUnits_, size);
}

}  // namespace engine
