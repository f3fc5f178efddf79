// LoadBitmapA: a bitmap resource of the program, converted to the display's
// 32-bit format.
#include "gdi/objects.h"
#include "kernel/faults.h"
#include "resources/dib.h"

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    if (port::ShouldFail("LoadBitmapA")) return nullptr;
    auto data = port::res::FindResource(instance, RT_BITMAP, name);
    if (!data) return nullptr;
    auto surface = port::res::DecodeDib(*data);
    if (!surface) return nullptr;
    auto bitmap = std::make_unique<port::gdi::Object>(port::gdi::ObjectKind::Bitmap);
    bitmap->surface = std::move(*surface);
    return port::ToHandle<HBITMAP>(port::gdi::AddObject(std::move(bitmap)));
}
