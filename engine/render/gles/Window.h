#pragma once
// A desktop window (SDL2) with an OpenGL ES 3 context that becomes the graphics device. Its size
// is the screen's, scaled down to fit the desktop; each drawn frame is copied into it, its shape
// kept whatever size the window is given. Mouse buttons and touches go to PointerInput in screen
// pixels, and closing it quits the engine.
#include <memory>
#include <string>
#include <vector>

namespace bv {

class Window {
public:
    // Null with *error when there is no display (DISPLAY and WAYLAND_DISPLAY unset) or SDL
    // cannot make the window or its context.
    static std::unique_ptr<Window> Open(std::string* error);
    ~Window();

    int width() const { return m_Width; }
    int height() const { return m_Height; }
    // Handles the window's events now (the engine also does it at the start of every frame).
    void PollEvents();

private:
    Window() = default;
    void present(unsigned fbo, int w, int h);

    void* m_Window = nullptr;
    void* m_Context = nullptr;
    int m_Width = 0;
    int m_Height = 0;
    int m_Poller = 0;
    std::vector<int> m_Held;  // pointers pressed on the picture and not yet released
};

}  // namespace bv
