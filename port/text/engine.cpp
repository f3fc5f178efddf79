// The engine's state: the FreeType library, made on the first request for a
// face, and the caches of name lookups and opened faces, which live until the
// process ends (a menu opened again must not pay for them again).
#include <map>
#include <tuple>

#include "text/engine.h"

namespace port::text {
namespace {

struct Engine {
    std::shared_ptr<Library> library;
    std::map<std::string, std::optional<FaceFile>> files;
    std::map<std::tuple<std::string, int, int, Rendering>, std::shared_ptr<Instance>> instances;
};

// Constructing the engine touches nothing of the font stack.
Engine& TheEngine() {
    static Engine engine;
    return engine;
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

    auto key = std::make_tuple(file->path, file->index, pixelHeight, rendering);
    auto opened = engine.instances.find(key);
    if (opened == engine.instances.end())
        opened = engine.instances
                     .emplace(key, LoadInstance(engine.library, *file, pixelHeight, rendering))
                     .first;
    return opened->second;
}

}  // namespace port::text
