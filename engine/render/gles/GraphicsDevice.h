#pragma once
// The OpenGL ES 3 context everything draws with, and the "screen": an off-screen framebuffer of
// the screen's size that every frame is drawn into, read back from for captures, and (in a
// window) copied to the window. Headless, the context comes from EGL on Mesa's surfaceless
// platform; a window brings its own context and only says how to present.
#include <functional>
#include <memory>
#include <string>

namespace bv {

class GraphicsDevice {
public:
    ~GraphicsDevice();

    // The process-wide device, made on first use: a headless EGL context unless a windowed one
    // was installed. Null (with the reason in *error and the log) when no context can be made.
    static GraphicsDevice* Get(std::string* error = nullptr);
    // Installs a device over a context the caller made current (a window); `present` shows the
    // screen framebuffer, `makeCurrent` re-binds the context.
    static GraphicsDevice* InstallExternal(std::function<void()> makeCurrent,
                                           std::function<void(unsigned fbo, int w, int h)> present);
    // Whether Get would succeed, without logging; tests skip drawing where it would not.
    static bool IsAvailable();

    void MakeCurrent();
    // Sizes the screen framebuffer (colour RGBA8, depth 24 + stencil 8) and binds it.
    void BindScreen(int width, int height);
    unsigned screenFramebuffer() const { return m_ScreenFbo; }
    int screenWidth() const { return m_Width; }
    int screenHeight() const { return m_Height; }
    // Shows the last drawn frame (a no-op headless).
    void Present();
    bool isHeadless() const { return !m_Present; }
    const std::string& rendererName() const { return m_RendererName; }

private:
    GraphicsDevice() = default;
    bool initHeadless(std::string* error);
    void releaseScreen();

    void* m_Display = nullptr;
    void* m_Context = nullptr;
    std::function<void()> m_MakeCurrent;
    std::function<void(unsigned, int, int)> m_Present;
    unsigned m_ScreenFbo = 0;
    unsigned m_ColorRb = 0;
    unsigned m_DepthRb = 0;
    int m_Width = 0;
    int m_Height = 0;
    std::string m_RendererName;
};

}  // namespace bv
