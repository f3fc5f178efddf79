// Notification icons through the system-tray protocol: each icon is a small
// window that asks the tray manager (the owner of _NET_SYSTEM_TRAY_S<n>) to
// embed it, XEmbed style. It docks again whenever a tray manager appears,
// draws its 16 x 16 picture with the transparent pixels showing the tray
// behind, and hands the mouse on it to the icon's owner.
#include <algorithm>
#include <memory>
#include <vector>

#include "display/scale.h"
#include "display/x11/x11.h"
#include "shell/notify_icon.h"
#include "shell/tray_route.h"
#include "user/input.h"

namespace port::display::x11 {
namespace {

constexpr long kRequestDock = 0;    // SYSTEM_TRAY_REQUEST_DOCK
constexpr long kXembedMapped = 1;   // XEMBED_MAPPED
constexpr int kIconSide = 16;

// What the display's route keeps on an icon's record (NotifyIcon::display)
// while the icon is docked or waiting for a tray.
struct Icon final : shell::RouteState {
    ::Window xid = 0;
    Visual* argb = nullptr;  // the tray's 32-bit visual; null: over ParentRelative
    Colormap colormap = 0;
    GC gc = nullptr;
    int width = kIconSide, height = kIconSide;
    std::string tip;
};

::Window g_manager = 0;

// Only this route puts anything in the record's display slot, and only an Icon.
Icon* IconOf(const shell::NotifyIcon& record) {
    return static_cast<Icon*>(record.display.get());
}

shell::NotifyIcon* FindByWindow(::Window xid) {
    return shell::FindNotifyIconIf([&](const shell::NotifyIcon& record) {
        const Icon* icon = IconOf(record);
        return icon != nullptr && icon->xid == xid;
    });
}

// The records this route shows, for what happens to all of them at once.
std::vector<shell::NotifyIcon*> Shown() {
    std::vector<shell::NotifyIcon*> shown;
    for (shell::NotifyIcon* record : shell::NotifyIcons())
        if (IconOf(*record) != nullptr) shown.push_back(record);
    return shown;
}

// The tray manager, watched so that its end is seen.
::Window LookForManager() {
    Display* dpy = Dpy();
    if (dpy == nullptr) return 0;
    g_manager = XGetSelectionOwner(dpy, TheAtoms().traySelection);
    if (g_manager != 0) XSelectInput(dpy, g_manager, StructureNotifyMask);
    return g_manager;
}

// The visual the tray asks its icons to use, when it is a 32-bit one.
Visual* ManagerArgbVisual() {
    Display* dpy = Dpy();
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (g_manager == 0 ||
        XGetWindowProperty(dpy, g_manager, TheAtoms().trayVisual, 0, 1, False, XA_VISUALID, &type, &format, &count,
                           &after, &data) != Success || data == nullptr) {
        return nullptr;
    }
    VisualID id = count == 1 && format == 32 ? static_cast<VisualID>(*reinterpret_cast<unsigned long*>(data)) : 0;
    XFree(data);
    XVisualInfo wanted{};
    wanted.visualid = id;
    int found = 0;
    XVisualInfo* info = XGetVisualInfo(dpy, VisualIDMask, &wanted, &found);
    Visual* visual = info != nullptr && found > 0 && info->depth == 32 ? info->visual : nullptr;
    if (info != nullptr) XFree(info);
    return visual;
}

// What belongs to a lost connection cannot be freed: Xlib frees nothing
// without it. It is kept in reach here until the process ends.
// (Never destroyed: the leak checker looks after static destructors have run.)
std::vector<GC>& LostGcs() {
    static auto* lost = new std::vector<GC>;
    return *lost;
}

void FreeWindow(const shell::NotifyIcon& record, Icon& icon) {
    TipIconGone(record.owner, record.id);
    // The connection may be found lost at any of these requests, so each one
    // asks again.
    if (Display* dpy = Dpy(); dpy != nullptr && icon.xid != 0) XDestroyWindow(dpy, icon.xid);
    if (icon.colormap != 0) {
        if (Display* dpy = Dpy()) XFreeColormap(dpy, icon.colormap);
    }
    if (icon.gc != nullptr) {
        // A round trip first: it finds out whether the server is still there.
        if (Display* dpy = Dpy()) XSync(dpy, False);
        if (Display* dpy = Dpy()) {
            XFreeGC(dpy, icon.gc);
        } else {
            LostGcs().push_back(icon.gc);
        }
    }
    icon.xid = 0, icon.gc = nullptr, icon.colormap = 0, icon.argb = nullptr;
}

void MakeWindow(Icon& icon, Visual* argb) {
    Display* dpy = Dpy();
    XSetWindowAttributes attributes{};
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ExposureMask |
                            StructureNotifyMask | EnterWindowMask | LeaveWindowMask;
    unsigned long mask = CWEventMask;
    int depth = CopyFromParent;
    Visual* visual = CopyFromParent;
    icon.argb = argb;
    if (argb != nullptr) {
        icon.colormap = XCreateColormap(dpy, Root(), argb, AllocNone);
        attributes.colormap = icon.colormap;
        attributes.background_pixel = 0;  // fully transparent
        attributes.border_pixel = 0;
        mask |= CWColormap | CWBackPixel | CWBorderPixel;
        depth = 32;
        visual = argb;
    } else {
        attributes.background_pixmap = ParentRelative;
        mask |= CWBackPixmap;
    }
    // A tray that leaves the size to its icons gives a scaled screen's size.
    int side = kIconSide * Factor();
    icon.width = icon.height = side;
    icon.xid =
        XCreateWindow(dpy, Root(), 0, 0, static_cast<unsigned>(side), static_cast<unsigned>(side),
                      0, depth, InputOutput, visual, mask, &attributes);
    icon.gc = XCreateGC(dpy, icon.xid, 0, nullptr);
    long info[2] = {0, kXembedMapped};  // protocol version 0, map me once embedded
    SetProperty32(icon.xid, TheAtoms().xembedInfo, TheAtoms().xembedInfo, info, 2);
    XClassHint classHint{const_cast<char*>("quorvane"), const_cast<char*>("Quorvane")};
    XSetClassHint(dpy, icon.xid, &classHint);
    XSizeHints hints{};
    hints.flags = PMinSize | PBaseSize;
    hints.min_width = hints.base_width = side;
    hints.min_height = hints.base_height = side;
    XSetWMNormalHints(dpy, icon.xid, &hints);
    SetWindowName(icon.xid, icon.tip);
}

// Asks the tray to embed the icon, in the visual the tray wants.
void Dock(const shell::NotifyIcon& record, Icon& icon) {
    Display* dpy = Dpy();
    if (dpy == nullptr || g_manager == 0) return;
    Visual* argb = ManagerArgbVisual();
    if (icon.xid != 0 && icon.argb != argb) FreeWindow(record, icon);
    if (icon.xid == 0) MakeWindow(icon, argb);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = g_manager;
    event.xclient.message_type = TheAtoms().trayOpcode;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(LastTime());
    event.xclient.data.l[1] = kRequestDock;
    event.xclient.data.l[2] = static_cast<long>(icon.xid);
    XSendEvent(dpy, g_manager, False, NoEventMask, &event);
}

// The picture, centred in whatever size the tray gave the icon; on a scaled
// screen it is enlarged with it, as far as the tray's room allows.
void Draw(const shell::NotifyIcon& record, const Icon& icon) {
    Display* dpy = Dpy();
    if (dpy == nullptr || icon.xid == 0) return;
    const gdi::Surface& image = record.image;
    if (image.width <= 0 || image.height <= 0) return;
    int factor =
        std::clamp(std::min(icon.width / image.width, icon.height / image.height), 1, Factor());
    std::vector<uint32_t> pixels, clearMask, transparent(image.pixels.size(), 0);
    for (size_t i = 0; i < transparent.size() && i < record.transparent.size(); ++i)
        transparent[i] = record.transparent[i] ? 1 : 0;
    EnlargePixels(image.pixels.data(), image.width, image.height, factor, pixels);
    EnlargePixels(transparent.data(), image.width, image.height, factor, clearMask);
    int width = image.width * factor, height = image.height * factor;
    int x = (icon.width - width) / 2, y = (icon.height - height) / 2;
    size_t count = pixels.size();
    auto clear = [&](size_t i) { return clearMask[i] != 0; };
    XClearWindow(dpy, icon.xid);
    if (icon.argb != nullptr) {
        std::vector<uint32_t> argb(count);
        for (size_t i = 0; i < count; ++i) argb[i] = clear(i) ? 0 : 0xFF000000u | pixels[i];
        PutPixels(icon.xid, icon.gc, icon.argb, 32, argb.data(), width, height, x, y);
        return;
    }
    // Only the opaque pixels are drawn: a one-bit clip mask of them.
    int stride = (width + 7) / 8;
    std::vector<char> bits(static_cast<size_t>(stride) * height, 0);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            if (!clear(static_cast<size_t>(row) * width + col))
                // Xlib takes the bitmap as chars; a byte with its top bit set is just such a byte.
                bits[static_cast<size_t>(row) * stride + col / 8] |= static_cast<char>(1 << (col % 8));  // NOLINT(bugprone-narrowing-conversions)
    Pixmap mask = XCreateBitmapFromData(dpy, icon.xid, bits.data(), static_cast<unsigned>(width),
                                        static_cast<unsigned>(height));
    XSetClipMask(dpy, icon.gc, mask);
    XSetClipOrigin(dpy, icon.gc, x, y);
    PutPixels(icon.xid, icon.gc, TheVisual(), TheDepth(), pixels.data(), width, height, x, y);
    XSetClipMask(dpy, icon.gc, None);
    XFreePixmap(dpy, mask);
}

UINT MouseMessage(const XEvent& event) {
    if (event.type == MotionNotify) return WM_MOUSEMOVE;
    bool down = event.type == ButtonPress;
    switch (event.xbutton.button) {
        case Button1: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        case Button2: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        case Button3: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        default: return 0;
    }
}

}  // namespace

bool IsTrayWindow(::Window xid) { return xid != 0 && (FindByWindow(xid) != nullptr || IsTipWindow(xid)); }

void TrayEvent(const XEvent& event) {
    if (IsTipWindow(event.xany.window)) return TipEvent(event);
    shell::NotifyIcon* record = FindByWindow(event.xany.window);
    if (record == nullptr) return;
    Icon* icon = IconOf(*record);
    switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0) Draw(*record, *icon);
            break;
        case ConfigureNotify:
            icon->width = event.xconfigure.width;
            icon->height = event.xconfigure.height;
            Draw(*record, *icon);
            break;
        case EnterNotify:
            TipPointerOn(record->owner, record->id,
                         POINT{event.xcrossing.x_root, event.xcrossing.y_root});
            break;
        case LeaveNotify:
            TipPointerOff();
            break;
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify: {
            if (event.type == MotionNotify)
                TipPointerOn(record->owner, record->id,
                             POINT{event.xmotion.x_root, event.xmotion.y_root});
            if (event.type == ButtonPress) TipPressed();
            UINT message = MouseMessage(event);
            if (message == 0) return;
            // The owner asks where the cursor is when it opens its menu.
            POINT at = event.type == MotionNotify ? POINT{event.xmotion.x_root, event.xmotion.y_root}
                                                  : POINT{event.xbutton.x_root, event.xbutton.y_root};
            user::SetCursorPosition(FromScreen(at, Factor()));
            shell::NotifyIconEvent(record->owner, record->id, message);
            break;
        }
        default:
            break;
    }
}

void TrayManagerEvent(const XEvent& event) {
    if (event.type == ClientMessage && event.xclient.message_type == TheAtoms().manager &&
        static_cast<Atom>(event.xclient.data.l[1]) == TheAtoms().traySelection) {
        if (LookForManager() != 0) {
            for (shell::NotifyIcon* record : Shown()) Dock(*record, *IconOf(*record));
            shell::TrayAppeared();
        }
    } else if (event.type == DestroyNotify && g_manager != 0 && event.xdestroywindow.window == g_manager) {
        // The tray went away, and its save-set may put the icons on the
        // desktop: they go, and are made again for the next tray.
        g_manager = 0;
        for (shell::NotifyIcon* record : Shown()) FreeWindow(*record, *IconOf(*record));
        if (LookForManager() != 0) {
            for (shell::NotifyIcon* record : Shown()) Dock(*record, *IconOf(*record));
            shell::TrayAppeared();
        }
    }
}

void NotifyIconChanged(HWND owner, UINT id) {
    shell::NotifyIcon* record = shell::FindNotifyIcon(owner, id);
    if (record == nullptr || Dpy() == nullptr) return;
    Icon* icon = IconOf(*record);
    if (icon == nullptr) {
        auto made = std::make_unique<Icon>();
        made->tip = record->tip;
        icon = made.get();
        record->display = std::move(made);
        if (g_manager == 0) LookForManager();
        if (g_manager != 0) Dock(*record, *icon);
        return;
    }
    bool newTip = icon->tip != record->tip;
    if (newTip && icon->xid != 0) SetWindowName(icon->xid, record->tip);
    icon->tip = record->tip;
    Draw(*record, *icon);
    if (newTip) TipIconChanged(owner, id);
}

void NotifyIconRemoved(HWND owner, UINT id) {
    TipIconGone(owner, id);
    shell::NotifyIcon* record = shell::FindNotifyIcon(owner, id);
    Icon* icon = record != nullptr ? IconOf(*record) : nullptr;
    if (icon == nullptr) return;
    FreeWindow(*record, *icon);
    record->display.reset();
}

}  // namespace port::display::x11
