// Opening a face at a pixel size: its metrics the way the platform derives
// text metrics from a font's tables, and its glyphs rendered once and kept.
#include <algorithm>
#include <cmath>

#include "text/engine.h"

#include FT_GASP_H
#include FT_TRUETYPE_TABLES_H

namespace port::text {
namespace {

int Scaled(double fontUnits, double scale) {
    return static_cast<int>(std::lround(fontUnits * scale));
}

// Bitmap fonts have fixed strikes: take the one nearest the wanted height.
bool SetSize(FT_Face face, int pixelHeight) {
    if (FT_IS_SCALABLE(face)) return FT_Set_Pixel_Sizes(face, 0, pixelHeight) == 0;
    if (face->num_fixed_sizes <= 0) return false;
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i)
        if (std::abs(face->available_sizes[i].height - pixelHeight) <
            std::abs(face->available_sizes[best].height - pixelHeight))
            best = i;
    return FT_Select_Size(face, best) == 0;
}

bool WantsMono(FT_Face face, int pixelHeight, Rendering rendering) {
    if (rendering != Rendering::Auto) return rendering == Rendering::Mono;
    FT_Int gasp = FT_Get_Gasp(face, static_cast<FT_UInt>(pixelHeight));
    return gasp != FT_GASP_NO_TABLE && (gasp & FT_GASP_DO_GRAY) == 0;
}

// Ascent and descent from the font's Windows metrics, as the platform takes
// them, so that lines and dialog units come out as they would there.
void ComputeMetrics(Instance& instance, int pixelHeight) {
    FT_Face face = instance.face;
    Metrics& m = instance.metrics;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    int leading = 0;
    double scale = FT_IS_SCALABLE(face) ? static_cast<double>(pixelHeight) / face->units_per_EM : 0;
    if (scale > 0 && os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
        m.ascent = Scaled(os2->usWinAscent, scale);
        m.descent = Scaled(os2->usWinDescent, scale);
        m.averageWidth = Scaled(os2->xAvgCharWidth, scale);
        if (hhea != nullptr) {
            int hheaLine = hhea->Ascender - hhea->Descender + hhea->Line_Gap;
            leading = std::max(0, Scaled(hheaLine - os2->usWinAscent - os2->usWinDescent, scale));
        }
    } else {
        const FT_Size_Metrics& size = face->size->metrics;
        m.ascent = static_cast<int>((size.ascender + 63) >> 6);
        m.descent = static_cast<int>((-size.descender + 63) >> 6);
        leading = std::max(0, static_cast<int>(size.height >> 6) - m.ascent - m.descent);
    }
    m.height = m.ascent + m.descent;
    m.lineHeight = m.height + leading;

    // The platform's dialog base width: the alphabet's mean advance, rounded.
    int alphabet = 0;
    for (char32_t c = 'A'; c <= 'Z'; ++c) alphabet += instance.GlyphFor(c).advance;
    for (char32_t c = 'a'; c <= 'z'; ++c) alphabet += instance.GlyphFor(c).advance;
    m.dialogBaseX = (alphabet / 26 + 1) / 2;
    m.dialogBaseY = m.height;
    if (m.averageWidth <= 0) m.averageWidth = m.dialogBaseX;

    // The underline goes on the pixel row that holds the font's underline
    // centre, kept inside the line; without the figures, just under the
    // baseline.
    int thickness = 1;
    int below = 0;
    if (scale > 0 && face->underline_thickness > 0) {
        thickness = std::max(1, Scaled(face->underline_thickness, scale));
        below = static_cast<int>(std::floor(-face->underline_position * scale));
    }
    instance.underlineThickness = std::min(thickness, std::max(1, m.descent));
    instance.underlineRow =
        std::clamp(m.ascent + below, 0, std::max(0, m.height - instance.underlineThickness));
}

void CopyBitmap(const FT_Bitmap& bitmap, Glyph& glyph) {
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.rows, 0);
    int stride = std::abs(bitmap.pitch);
    int grays = std::max(2, static_cast<int>(bitmap.num_grays));
    for (int r = 0; r < glyph.rows; ++r) {
        // A negative pitch means the rows are stored bottom-up.
        const unsigned char* row =
            bitmap.buffer +
            static_cast<ptrdiff_t>(bitmap.pitch >= 0 ? r : glyph.rows - 1 - r) * stride;
        uint8_t* out = &glyph.coverage[static_cast<size_t>(r) * glyph.width];
        for (int c = 0; c < glyph.width; ++c) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                out[c] = (row[c >> 3] & (0x80 >> (c & 7))) != 0 ? 255 : 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                out[c] = static_cast<uint8_t>(row[c] * 255 / (grays - 1));
        }
    }
}

bool Render(FT_Face face, FT_UInt index, bool mono, Glyph& glyph) {
    FT_Int32 flags = mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
    if (FT_Load_Glyph(face, index, flags) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
        return false;
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    CopyBitmap(slot->bitmap, glyph);
    return true;
}

}  // namespace

Instance::~Instance() {
    if (face != nullptr) FT_Done_Face(face);
}

const Glyph& Instance::GlyphFor(char32_t codePoint) {
    auto found = glyphs.find(codePoint);
    if (found != glyphs.end()) return found->second;
    Glyph glyph;
    FT_UInt index = FT_Get_Char_Index(face, codePoint);  // 0 is the missing-glyph box
    // A character this face lacks is drawn from a face that has it, on this
    // face's baseline; only a character no face has is this face's box. A
    // stand-in borrows from no further face.
    static bool borrowing = false;
    if (index == 0 && codePoint >= 0x20 && !borrowing) {
        struct Borrowing {
            Borrowing() { borrowing = true; }
            ~Borrowing() { borrowing = false; }
        } during;
        if (std::shared_ptr<Instance> standIn = OpenStandIn(*this, codePoint))
            return glyphs.emplace(codePoint, standIn->GlyphFor(codePoint)).first->second;
    }
    if (!Render(face, index, mono, glyph) && (index == 0 || !Render(face, 0, mono, glyph))) {
        glyph = Glyph{};
        glyph.advance = std::max(1, metrics.height / 2);  // a face without even a box: a gap
    }
    return glyphs.emplace(codePoint, std::move(glyph)).first->second;
}

std::shared_ptr<Instance> LoadInstance(const std::shared_ptr<Library>& library,
                                       const FaceFile& file, int pixelHeight, Rendering rendering) {
    auto instance = std::make_shared<Instance>();
    instance->library = library;
    if (FT_New_Face(library->ft, file.path.c_str(), file.index, &instance->face) != 0) {
        instance->face = nullptr;
        return nullptr;
    }
    if (!SetSize(instance->face, pixelHeight)) return nullptr;
    instance->family = file.family;
    instance->file = file;
    instance->pixelHeight = pixelHeight;
    instance->mono = WantsMono(instance->face, pixelHeight, rendering);
    ComputeMetrics(*instance, pixelHeight);
    return instance;
}

}  // namespace port::text
