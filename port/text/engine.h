// Inside the text engine: the FreeType library, opened faces with their glyph
// caches, the family lookup through fontconfig, and UTF-16 decoding. Only
// port/text/*.cpp include it; FreeType's headers stay out of text.h.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "text/text.h"

namespace port::text {

// The FreeType library, shared by every opened face so that it outlives
// them all, whatever order static objects are destroyed in.
struct Library {
    FT_Library ft = nullptr;
    Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library();
};

// A font file and the face's index within it, as fontconfig names them.
struct FaceFile {
    std::string path;
    int index = 0;
    std::string family;
};

// One glyph as coverage levels 0..255, placed relative to the pen on the
// baseline: `left` columns right of it, `top` rows above it.
struct Glyph {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;
};

// A face opened at one pixel size with one rendering; made by OpenInstance,
// owned by shared pointers (the engine's cache and the Fonts using it).
struct Instance {
    std::shared_ptr<Library> library;
    FT_Face face = nullptr;
    std::string family;
    FaceFile file;
    int pixelHeight = 0;
    bool mono = false;
    Metrics metrics;
    int underlineRow = 0;  // the first row of the accelerator underline in a line
    int underlineThickness = 1;
    std::unordered_map<char32_t, Glyph> glyphs;

    Instance() = default;
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance();

    // The glyph of a code point: this face's, else a stand-in face's
    // (OpenStandIn), else this face's missing-glyph box. Rendered once, then
    // cached.
    const Glyph& GlyphFor(char32_t codePoint);
};

// Loads the font stack on first call. Returns null for a name no installed
// face answers (also remembered, so the lookup is not repeated per paint).
std::shared_ptr<Instance> OpenInstance(const std::string& face, int pixelHeight,
                                       Rendering rendering);

// Whether the font stack has been loaded in this process.
bool EngineLoaded();

// fontconfig: the file of an installed face for a family name, with the
// fallbacks for the platform's faces; nothing when none answers.
std::optional<FaceFile> FindFaceFile(const std::string& face);
// The file of an installed face that has the character, or nothing.
std::optional<FaceFile> FindFaceFileFor(char32_t codePoint);
// Whether any installed face covers Japanese.
bool JapaneseInstalled();

// The face that stands in for `lacking` where it has no glyph for the code
// point, opened at the same size and rendering; null when no other face has
// it. The first Japanese character that no face has brings one line on
// stderr naming the font package to install.
std::shared_ptr<Instance> OpenStandIn(const Instance& lacking, char32_t codePoint);

// Opens a face file at a pixel size and computes its metrics (glyphs.cpp).
std::shared_ptr<Instance> LoadInstance(const std::shared_ptr<Library>& library,
                                       const FaceFile& file, int pixelHeight, Rendering rendering);

// Records a line for the live ScaledTextCapture (scaled.cpp); false, and
// nothing recorded, when no capture lives.
bool CaptureLine(const Font& font, int x, int y, std::u16string_view text, uint32_t colour,
                 const RECT& clip, bool label, bool underline);

// UTF-16 decoding: the code point starting at `at` and how many units it
// takes. A lone surrogate reads as U+FFFD, one unit long.
struct CodePoint {
    char32_t value;
    size_t units;
};
CodePoint NextCodePoint(std::u16string_view text, size_t at);

}  // namespace port::text
