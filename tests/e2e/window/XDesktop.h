#pragma once
// The test's own connection to a virtual X server, doing what a person at the desktop does: find
// a window by its title, move the pointer and click (XTest, the server's real input path), look
// at the window's pixels, and close it the way a window manager's close button does.
#include <memory>
#include <string>

namespace bv {
class Texture2D;
}

namespace bv::test {

class XvfbDisplay;

struct XWindowPlace {
    unsigned long id = 0;
    int x = 0;  // on the root window
    int y = 0;
    int width = 0;
    int height = 0;
};

class XDesktop {
public:
    // Null with *why when the display does not take the connection.
    static std::unique_ptr<XDesktop> Connect(const XvfbDisplay& display, std::string* why);
    ~XDesktop();

    // The viewable top-level window with this title, waiting up to waitMs; id 0 when none came.
    XWindowPlace FindWindow(const std::string& title, int waitMs);
    // Moves the pointer to the window pixel (x, y), then presses and releases the left button, as
    // a hand would with a short pause between.
    void Click(const XWindowPlace& window, int x, int y);
    // Gives the window another size, as a window manager may; false when it did not take it.
    bool Resize(XWindowPlace& window, int width, int height, int waitMs);
    // The window's pixels as they are on the screen now.
    std::shared_ptr<Texture2D> Capture(const XWindowPlace& window);
    // WM_DELETE_WINDOW, what a window manager sends when its close button is pressed.
    void Close(const XWindowPlace& window);

private:
    XDesktop() = default;
    void* m_Display = nullptr;
};

}  // namespace bv::test
