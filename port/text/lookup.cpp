// Family names to installed font files through fontconfig. A name must be
// answered by a face of that very family: fontconfig's nearest match for an
// unknown name is some other font, which would be a silent substitute. The
// platform's own faces have stand-ins: the Japanese gothics map to the IPA
// gothics, else to any installed face that covers Japanese, else to the
// sans face; and a character a face lacks is looked up in the others.
#include <fontconfig/fontconfig.h>

#include <functional>

#include "text/engine.h"

namespace port::text {
namespace {

struct ConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

enum class Fallback { None, Japanese, AnySans };

struct Alias {
    const char* name;
    const char* families[2];
    Fallback fallback;
};

// Proportional faces prefer the proportional IPA gothic, fixed-pitch ones
// the fixed-pitch one; either stands in for the other.
const Alias kAliases[] = {
    {"ＭＳ Ｐゴシック", {"IPAPGothic", "IPAGothic"}, Fallback::Japanese},
    {"MS PGothic", {"IPAPGothic", "IPAGothic"}, Fallback::Japanese},
    {"MS UI Gothic", {"IPAPGothic", "IPAGothic"}, Fallback::Japanese},
    {"ＭＳ ゴシック", {"IPAGothic", "IPAPGothic"}, Fallback::Japanese},
    {"MS Gothic", {"IPAGothic", "IPAPGothic"}, Fallback::Japanese},
    {"MS Shell Dlg", {nullptr, nullptr}, Fallback::AnySans},
    {"MS Shell Dlg 2", {nullptr, nullptr}, Fallback::AnySans},
    {"MS Sans Serif", {nullptr, nullptr}, Fallback::AnySans},
};

bool SameName(const char* a, const char* b) {
    return FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(a),
                              reinterpret_cast<const FcChar8*>(b)) == 0;
}

FcConfig* Config() {
    // Loaded on the first lookup only: reading the configuration and the
    // font caches is most of what the font stack costs at first use.
    static std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    return config.get();
}

// The family's English name, where the face has one: fontconfig lists the
// name in the locale's own language first.
FcChar8* EnglishFamily(FcPattern* face) {
    FcChar8* language = nullptr;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(face, FC_FAMILYLANG, i, &language) == FcResultMatch; ++i)
        if (SameName(reinterpret_cast<const char*>(language), "en") &&
            FcPatternGetString(face, FC_FAMILY, i, &family) == FcResultMatch)
            return family;
    return FcPatternGetString(face, FC_FAMILY, 0, &family) == FcResultMatch ? family : nullptr;
}

std::optional<FaceFile> Match(FcPattern* pattern, const std::function<bool(FcPattern*)>& accept) {
    FcConfig* config = Config();
    if (config == nullptr || pattern == nullptr) return std::nullopt;
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(config, pattern, &result));
    if (!match || !accept(match.get())) return std::nullopt;
    FcChar8* path = nullptr;
    int index = 0;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch) return std::nullopt;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    FcChar8* family = EnglishFamily(match.get());
    return FaceFile{reinterpret_cast<const char*>(path), index,
                    family != nullptr ? reinterpret_cast<const char*>(family) : ""};
}

PatternPtr RegularPattern() {
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return pattern;
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    return pattern;
}

std::optional<FaceFile> MatchFamily(const char* family, bool exact) {
    PatternPtr pattern = RegularPattern();
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    return Match(pattern.get(), [&](FcPattern* match) {
        if (!exact) return true;
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            if (SameName(reinterpret_cast<const char*>(name), family)) return true;
        return false;
    });
}

std::optional<FaceFile> MatchJapanese() {
    PatternPtr pattern = RegularPattern();
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    return Match(pattern.get(), [](FcPattern* match) {
        FcLangSet* langs = nullptr;
        return FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
               FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
    });
}

// The desktop's sans face. fontconfig's answer for "sans-serif" counts only
// when the configuration names that family for it: without such rules the
// match is whatever face sorts first (a maths font, say, whose lines stand
// far outside their boxes). Then common sans families, then any face.
std::optional<FaceFile> MatchSans() {
    PatternPtr pattern = RegularPattern();
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPattern* asked = pattern.get();
    auto configured = Match(asked, [asked](FcPattern* match) {
        FcChar8* family = EnglishFamily(match);
        FcChar8* wanted = nullptr;
        if (family == nullptr) return false;
        for (int i = 0; FcPatternGetString(asked, FC_FAMILY, i, &wanted) == FcResultMatch; ++i)
            if (FcStrCmpIgnoreCase(family, wanted) == 0) return true;
        return false;
    });
    if (configured) return configured;
    for (const char* family : {"DejaVu Sans", "Liberation Sans", "Noto Sans", "Arial", "FreeSans"})
        if (auto file = MatchFamily(family, true)) return file;
    return MatchFamily("sans-serif", false);
}

}  // namespace

std::optional<FaceFile> FindFaceFile(const std::string& face) {
    if (face.empty()) return std::nullopt;
    if (auto file = MatchFamily(face.c_str(), true)) return file;
    for (const Alias& alias : kAliases) {
        if (!SameName(alias.name, face.c_str())) continue;
        for (const char* family : alias.families)
            if (family != nullptr)
                if (auto file = MatchFamily(family, true)) return file;
        if (alias.fallback == Fallback::Japanese)
            if (auto file = MatchJapanese()) return file;
        return MatchSans();
    }
    return std::nullopt;
}

std::optional<FaceFile> FindFaceFileFor(char32_t codePoint) {
    PatternPtr pattern = RegularPattern();
    if (!pattern) return std::nullopt;
    struct CharSetDeleter {
        void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
    };
    std::unique_ptr<FcCharSet, CharSetDeleter> wanted(FcCharSetCreate());
    if (!wanted || !FcCharSetAddChar(wanted.get(), codePoint)) return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
    return Match(pattern.get(), [codePoint](FcPattern* match) {
        FcCharSet* has = nullptr;
        return FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
               FcCharSetHasChar(has, codePoint);
    });
}

bool JapaneseInstalled() {
    static const bool installed = MatchJapanese().has_value();
    return installed;
}

}  // namespace port::text
