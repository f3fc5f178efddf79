// The engine's state: the FreeType library, made on the first request for a
// face, and the caches of name lookups, stand-in faces and opened faces,
// which live until the process ends (a menu opened again must not pay for
// them again).
#include <cerrno>
#include <cstdio>
#include <map>
#include <tuple>

#include "text/engine.h"

namespace port::text {
namespace {

struct Engine {
    std::shared_ptr<Library> library;
    std::map<std::string, std::optional<FaceFile>> files;
    std::map<char32_t, std::optional<FaceFile>> standIns;  // by the code point they stand in for
    std::map<std::tuple<std::string, int, int, Rendering>, std::shared_ptr<Instance>> instances;
    bool toldNoJapanese = false;
};

// Constructing the engine touches nothing of the font stack.
Engine& TheEngine() {
    static Engine engine;
    return engine;
}

std::shared_ptr<Instance> InstanceOf(Engine& engine, const FaceFile& file, int pixelHeight,
                                     Rendering rendering) {
    auto key = std::make_tuple(file.path, file.index, pixelHeight, rendering);
    auto opened = engine.instances.find(key);
    if (opened == engine.instances.end())
        opened = engine.instances
                     .emplace(key, LoadInstance(engine.library, file, pixelHeight, rendering))
                     .first;
    return opened->second;
}

bool IsJapanese(char32_t c) {
    return (c >= 0x3000 && c <= 0x30FF) ||  // punctuation, hiragana, katakana
           (c >= 0x4E00 && c <= 0x9FFF) ||  // the unified ideographs
           (c >= 0xFF00 && c <= 0xFFEF);    // full-width and half-width forms
}

// Said once, and only where it helps: a character in a script that no face
// covers at all, not one rare ideograph missing from an installed font.
void TellNoJapaneseFont(Engine& engine, char32_t codePoint) {
    if (engine.toldNoJapanese || !IsJapanese(codePoint) || JapaneseInstalled()) return;
    engine.toldNoJapanese = true;
    // A lost line on stderr is no matter.
    (void)std::fprintf(stderr,
                       "%s: no installed font has Japanese characters, so they show as boxes; "
                       "install fonts-ipafont-gothic (or another package that provides "
                       "fonts-japanese-gothic)\n",
                       program_invocation_short_name);
}

}  // namespace

Library::~Library() {
    if (ft != nullptr) FT_Done_FreeType(ft);
}

bool EngineLoaded() {
    return TheEngine().library != nullptr;
}

std::shared_ptr<Instance> OpenInstance(const std::string& face, int pixelHeight,
                                       Rendering rendering) {
    Engine& engine = TheEngine();
    if (!engine.library) {
        auto library = std::make_shared<Library>();
        if (FT_Init_FreeType(&library->ft) != 0) library->ft = nullptr;
        engine.library = std::move(library);
    }
    if (engine.library->ft == nullptr) return nullptr;

    auto found = engine.files.find(face);
    if (found == engine.files.end()) found = engine.files.emplace(face, FindFaceFile(face)).first;
    const std::optional<FaceFile>& file = found->second;
    if (!file) return nullptr;

    return InstanceOf(engine, *file, pixelHeight, rendering);
}

std::shared_ptr<Instance> OpenStandIn(const Instance& lacking, char32_t codePoint) {
    Engine& engine = TheEngine();
    if (!engine.library || engine.library->ft == nullptr) return nullptr;
    auto found = engine.standIns.find(codePoint);
    if (found == engine.standIns.end())
        found = engine.standIns.emplace(codePoint, FindFaceFileFor(codePoint)).first;
    const std::optional<FaceFile>& file = found->second;
    if (!file || (file->path == lacking.file.path && file->index == lacking.file.index)) {
        TellNoJapaneseFont(engine, codePoint);
        return nullptr;
    }
    // The stand-in draws as the face it stands in for does.
    return InstanceOf(engine, *file, lacking.pixelHeight,
                      lacking.mono ? Rendering::Mono : Rendering::Grey);
}

}  // namespace port::text
