/*
 * Finds, resizes, clicks, reads and closes another program's window over an Xlib connection.
 * Connect comes first and yields the object that owns the connection; FindWindow then fills an
 * XWindowPlace, which the other calls take to address the window. That place is a snapshot: Resize
 * refreshes it, but a move or resize from elsewhere leaves Click aiming at the old position and
 * Capture using the old size. Requests that fail show up as a null, false or empty result once
 * Connect has replaced the error handler.
 */
#include "tests/e2e/window/XDesktop.h"

#include <chrono>
#include <thread>
#include <vector>

#include "engine/render/Texture2D.h"
#include "tests/e2e/window/XvfbDisplay.h"

// NOTE: last, since Xlib defines macros (None, Status, True) that engine headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace bv::test {

namespace {

// The cast holds because Connect stores nothing but an opened Display in m_Display.
Display* Dpy(void* d) { return static_cast<Display*>(d); }

// Xlib's default handler ends the process on any error; a failed request shows in its result.
int KeepGoing(Display*, XErrorEvent*) { return 0; }

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Bits of a pixel under a channel mask, scaled to 0..255.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
    // Without this return the loop below would find no set bit and never end properly.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long max = mask >> shift;
    // Dividing by the channel's own maximum handles any mask width. For mask 0xF800 the shift is
    // 11 and max is 31, so a field of 16 gives 16 * 255 / 31 = 131 and a full 31 gives 255.
    return uint8_t(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

std::unique_ptr<XDesktop> XDesktop::Connect(const XvfbDisplay& display, std::string* why) {
    // The cookie is handed over directly: this process's XAUTHORITY is none of the test's business.
    static const char kName[] = "MIT-MAGIC-COOKIE-1";
    std::string cookie = display.cookie();
    // This must precede XOpenDisplay, which presents the cookie while connecting. Lengths are
    // passed explicitly, so zero bytes in the cookie survive; the name's length leaves out its
    // terminator.
    XSetAuthorization(const_cast<char*>(kName), int(sizeof kName - 1), cookie.data(), int(cookie.size()));
    Display* d = XOpenDisplay(display.name().c_str());
    if (!d) {
        if (why) *why = "cannot connect to the X server on " + display.name();
        return nullptr;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    // Click depends on XTest. No XDesktop owns the connection yet, so this exit closes it by hand.
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
        XCloseDisplay(d);
        if (why) *why = "the X server on " + display.name() + " has no XTest extension";
        return nullptr;
    }
    // The handler applies to the whole process, not just this connection. It matters in
    // FindWindow, where a window may vanish between being listed and being queried.
    XSetErrorHandler(&KeepGoing);
    std::unique_ptr<XDesktop> desktop(new XDesktop());
    desktop->m_Display = d;
    return desktop;
}

XDesktop::~XDesktop() {
    if (m_Display) XCloseDisplay(Dpy(m_Display));
}

// Scans at least once, even with waitMs 0, then again after each 50 ms pause until the time is up.
// Only direct children of the root are examined and the title must match exactly. On timeout the
// returned place has id 0.
XWindowPlace XDesktop::FindWindow(const std::string& title, int waitMs) {
    Display* d = Dpy(m_Display);
    const Window root = DefaultRootWindow(d);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    do {
        Window rootOut = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XWindowPlace found;
        if (XQueryTree(d, root, &rootOut, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found.id; ++i) {
                char* name = nullptr;
                XWindowAttributes a;
                // A window that is not yet viewable is passed over and can be found by a later
                // scan; XGetImage could not read it before then.
                if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
                if (XFetchName(d, children[i], &name) && name && title == name) {
                    Window child = 0;
                    found.id = children[i];
                    // Turns the window's own origin into root coordinates, which Click needs for
                    // its pointer position.
                    XTranslateCoordinates(d, children[i], root, 0, 0, &found.x, &found.y, &child);
                    found.width = a.width;
                    found.height = a.height;
                }
                if (name) XFree(name);
            }
            if (children) XFree(children);
        }
        if (found.id) return found;
        Pause(50);
    } while (std::chrono::steady_clock::now() < until);
    return {};
}

// x and y count from the window's top left corner. With the window at root (0, 0), the widened
// test case clicks at 135 + 135 = 270 across and 268 down. The pauses keep motion, press and
// release apart, and each flush sends its event before the wait.
void XDesktop::Click(const XWindowPlace& window, int x, int y) {
    Display* d = Dpy(m_Display);
    XTestFakeMotionEvent(d, DefaultScreen(d), window.x + x, window.y + y, CurrentTime);
    XFlush(d);
    Pause(150);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XFlush(d);
    Pause(150);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}

bool XDesktop::Resize(XWindowPlace& window, int width, int height, int waitMs) {
    Display* d = Dpy(m_Display);
    // To the desktop's corner too: a window partly off the screen cannot be read back.
    XMoveResizeWindow(d, Window(window.id), 0, 0, unsigned(width), unsigned(height));
    XFlush(d);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    do {
        XWindowAttributes a;
        // The request is asynchronous, so success means the server reports the new size. On
        // timeout the caller's place stays unchanged.
        if (XGetWindowAttributes(d, Window(window.id), &a) && a.width == width && a.height == height) {
            Window child = 0;
            XTranslateCoordinates(d, Window(window.id), DefaultRootWindow(d), 0, 0, &window.x, &window.y, &child);
            window.width = width;
            window.height = height;
            return true;
        }
        Pause(20);
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

std::shared_ptr<Texture2D> XDesktop::Capture(const XWindowPlace& window) {
    Display* d = Dpy(m_Display);
    XImage* image = XGetImage(d, Window(window.id), 0, 0, unsigned(window.width), unsigned(window.height), AllPlanes,
                              ZPixmap);
    // A window that is gone, or a requested area beyond its bounds, ends here as null, so a caller
    // can try again.
    if (!image) return nullptr;
    auto texture = Texture2D::Create(window.width, window.height);
    std::vector<Color32> pixels(size_t(window.width) * size_t(window.height));
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x) {
            // The row is flipped when stored: in a 270x480 window, pixel (10, 0) goes to index 479
            // * 270 + 10 = 129340. Alpha is fixed at 255 because only the three colour masks are
            // read.
            const unsigned long p = XGetPixel(image, x, y);
            // Textures keep their bottom row first.
            pixels[size_t(window.height - 1 - y) * size_t(window.width) + size_t(x)] = {
                Channel(p, image->red_mask), Channel(p, image->green_mask), Channel(p, image->blue_mask), 255};
        }
    XDestroyImage(image);
    texture->SetPixels32(pixels);
    return texture;
}

// Asks the program to close its window, as a window manager's close button does. Nothing is
// destroyed here and the call does not wait, so the caller must watch for the program's end
// itself.
void XDesktop::Close(const XWindowPlace& window) {
    Display* d = Dpy(m_Display);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window(window.id);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events it selected.
    XSendEvent(d, Window(window.id), False, NoEventMask, &e);
    XFlush(d);
}

}  // namespace bv::test
