// The picture a window shows on the screen. Each window of the layer draws
// in a surface of its own; a shown child that has drawn in its own shows
// over its parent at its place, clipped to itself and to every ancestor's
// client area, and its own children over it in turn. Of overlapping
// siblings the one drawn last shows, as on Windows, where siblings that do
// not clip each other share their pixels and each paint draws over the
// others (so children painted together end with the one made last on top).
// A child that never drew shows what its parent drew there: the dialog
// paints its controls into its own client area, so a dialog, like a window
// without children, is shown as its own surface, without a copy.
#include "user/compose.h"

#include <algorithm>
#include <vector>

#include "user/rects.h"
#include "user/window.h"

namespace port::user {
namespace {

// Drawings on children since the process began: while there has been none,
// every window is its own picture and nothing is walked.
uint64_t g_childDrawings = 0;

constexpr int kMaxDepth = 64;

// A child that has drawn, where its client area lies in the composed
// picture and the part of it that shows.
struct Layer {
    const Window* window;
    POINT origin;
    RECT shown;
};

// The drawn descendants of `parent`, bottom first: a child's own children
// follow it, since they show over it.
void Collect(HWND parent, POINT origin, const RECT& clip, int depth, std::vector<Layer>& layers) {
    if (depth >= kMaxDepth) return;
    struct Child {
        const Window* window;
        HWND hwnd;
    };
    std::vector<Child> children;
    Windows().ForEach([&](uintptr_t value, const Window& w) {
        if (w.parent == parent && w.visible)
            children.push_back(Child{&w, port::ToHandle<HWND>(value)});
    });
    // Drawn last, on top; those never drawn, beneath, in the order of making.
    std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) {
        return a.window->drawnAt != b.window->drawnAt ? a.window->drawnAt < b.window->drawnAt
                                                      : a.window->serial < b.window->serial;
    });
    for (const auto& [child, hwnd] : children) {
        // A child placed far off its parent must not wrap round into view.
        POINT at{SaturatedSum(origin.x, int64_t{child->rect.left} + child->frame.left),
                 SaturatedSum(origin.y, int64_t{child->rect.top} + child->frame.top)};
        RECT area{at.x, at.y, SaturatedSum(at.x, child->surface.width),
                  SaturatedSum(at.y, child->surface.height)};
        RECT shown = Intersect(area, clip);
        if (IsEmpty(shown)) continue;
        if (child->drawnAt != 0) layers.push_back(Layer{child, at, shown});
        Collect(hwnd, at, shown, depth + 1, layers);
    }
}

// The layers over `window`'s own surface; none while no child has drawn.
std::vector<Layer> LayersOver(HWND hwnd, const Window& window) {
    std::vector<Layer> layers;
    if (g_childDrawings > 0)
        Collect(hwnd, POINT{0, 0}, RECT{0, 0, window.surface.width, window.surface.height}, 0,
                layers);
    return layers;
}

// Each layer's shown part onto `out`, every pixel as a factor x factor square.
void DrawLayers(const std::vector<Layer>& layers, int factor, gdi::Surface& out) {
    uint32_t* pixels = out.pixels.data();
    for (const Layer& layer : layers) {
        const gdi::Surface& from = layer.window->surface;
        const RECT& r = layer.shown;
        for (int y = r.top; y < r.bottom; ++y) {
            const uint32_t* in = &from.pixels[static_cast<size_t>(y - layer.origin.y) * from.width +
                                              (r.left - layer.origin.x)];
            for (int dy = 0; dy < factor; ++dy) {
                uint32_t* row = pixels + (static_cast<size_t>(y) * factor + dy) * out.width;
                if (factor == 1) {
                    std::copy(in, in + (r.right - r.left), row + r.left);
                    continue;
                }
                for (int x = r.left; x < r.right; ++x)
                    std::fill_n(row + static_cast<size_t>(x) * factor, factor, in[x - r.left]);
            }
        }
    }
}

}  // namespace

void MarkChildDrawn(HWND hwnd) {
    Window* window = FindWindowEntry(hwnd);
    if (window != nullptr && window->parent != nullptr) window->drawnAt = ++g_childDrawings;
}

const gdi::Surface* ShownPicture(HWND hwnd, gdi::Surface& scratch) {
    const Window* window = FindWindowEntry(hwnd);
    if (window == nullptr) return nullptr;
    std::vector<Layer> layers = LayersOver(hwnd, *window);
    if (layers.empty()) return &window->surface;
    scratch = window->surface;  // shared until the first layer is drawn in
    DrawLayers(layers, 1, scratch);
    return &scratch;
}

void OverlayChildren(HWND hwnd, int factor, gdi::Surface& enlarged) {
    const Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || factor < 1 || enlarged.width != window->surface.width * factor ||
        enlarged.height != window->surface.height * factor)
        return;
    std::vector<Layer> layers = LayersOver(hwnd, *window);
    if (!layers.empty()) DrawLayers(layers, factor, enlarged);
}

bool ShownPixel(HWND hwnd, int x, int y, uint32_t& pixel) {
    const Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || !window->surface.Contains(x, y)) return false;
    pixel = window->surface.At(x, y);
    // The topmost layer that holds the point is the one that shows.
    std::vector<Layer> layers = LayersOver(hwnd, *window);
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        const RECT& r = layer->shown;
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
        pixel = layer->window->surface.At(x - layer->origin.x, y - layer->origin.y);
        break;
    }
    return true;
}

}  // namespace port::user
