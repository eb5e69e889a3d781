/*
 * Keeps one device for the whole process and provides the framebuffer that frames are drawn into.
 * Get hands out the stored device or tries a headless EGL context once, while InstallExternal puts
 * a device over a caller's context in its place. MakeCurrent then goes through the caller's
 * callback if there is one and through EGL otherwise. BindScreen builds the framebuffer from a
 * colour and a depth-stencil renderbuffer, and Present passes its id and size to the callback.
 */
#include "engine/render/gles/GraphicsDevice.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include "engine/core/Log.h"

namespace bv {

namespace {

std::unique_ptr<GraphicsDevice>& Instance() {
    static std::unique_ptr<GraphicsDevice> device;
    return device;
}

// A failed headless attempt is remembered so every frame does not try (and log) again.
bool& HeadlessFailed() {
    static bool failed = false;
    return failed;
}

std::string& HeadlessError() {
    static std::string error;
    return error;
}

}  // namespace

GraphicsDevice::~GraphicsDevice() = default;

GraphicsDevice* GraphicsDevice::Get(std::string* error) {
    // The stored device is looked at before the failure flag, so a device installed after a failed
    // headless attempt is still returned.
    auto& device = Instance();
    if (device) return device.get();
    if (HeadlessFailed()) {
        if (error) *error = HeadlessError();
        return nullptr;
    }
    // Held locally until initHeadless succeeds, so a half-made device does not become the
    // process-wide one.
    std::unique_ptr<GraphicsDevice> made(new GraphicsDevice());
    std::string why;
    if (!made->initHeadless(&why)) {
        HeadlessFailed() = true;
        HeadlessError() = "graphics: no OpenGL ES 3 context: " + why;
        Log::Error(HeadlessError());
        if (error) *error = HeadlessError();
        return nullptr;
    }
    device = std::move(made);
    return device.get();
}

bool GraphicsDevice::IsAvailable() {
    if (Instance()) return true;
    if (HeadlessFailed()) return false;
    // The first question may create the context, because it is answered by running Get; the device
    // or the failure then answers later calls.
    return Get() != nullptr;
}

GraphicsDevice* GraphicsDevice::InstallExternal(std::function<void()> makeCurrent,
                                                std::function<void(unsigned, int, int)> present) {
    std::unique_ptr<GraphicsDevice> made(new GraphicsDevice());
    made->m_MakeCurrent = std::move(makeCurrent);
    made->m_Present = std::move(present);
    // glGetString needs a current context, hence the callback before it. Storing the new device
    // destroys a previous one, and pointers Get returned for that one become invalid.
    made->MakeCurrent();
    if (auto* name = glGetString(GL_RENDERER)) made->m_RendererName = reinterpret_cast<const char*>(name);
    Instance() = std::move(made);
    return Instance().get();
}

// The error pointer must not be null here. Display and context are stored only after the last
// check, so a failed attempt leaves both members null.
bool GraphicsDevice::initHeadless(std::string* error) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        *error = "EGL has no eglGetPlatformDisplayEXT";
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        *error = "the surfaceless EGL platform is not available (is libegl-mesa0 installed?)";
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        *error = "EGL cannot bind OpenGL ES";
        return false;
    }
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(display, configAttribs, &config, 1, &count);
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, count ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        *error = "eglCreateContext failed for OpenGL ES 3";
        return false;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        *error = "eglMakeCurrent failed without a surface";
        return false;
    }
    m_Display = display;
    m_Context = context;
    if (auto* name = glGetString(GL_RENDERER)) m_RendererName = reinterpret_cast<const char*>(name);
    return true;
}

void GraphicsDevice::MakeCurrent() {
    if (m_MakeCurrent)
        m_MakeCurrent();
    else if (m_Display)
        eglMakeCurrent(static_cast<EGLDisplay>(m_Display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                       static_cast<EGLContext>(m_Context));
}

void GraphicsDevice::releaseScreen() {
    if (m_ScreenFbo) glDeleteFramebuffers(1, &m_ScreenFbo);
    if (m_ColorRb) glDeleteRenderbuffers(1, &m_ColorRb);
    if (m_DepthRb) glDeleteRenderbuffers(1, &m_DepthRb);
    // Zero ids make BindScreen build anew and Present do nothing in between.
    m_ScreenFbo = m_ColorRb = m_DepthRb = 0;
}

void GraphicsDevice::BindScreen(int width, int height) {
    // Zero or negative sizes become 1, since an attachment without area would make the framebuffer
    // incomplete: 0 x 720 gives 1 x 720.
    width = width < 1 ? 1 : width;
    height = height < 1 ? 1 : height;
    if (!m_ScreenFbo || width != m_Width || height != m_Height) {
        releaseScreen();
        glGenFramebuffers(1, &m_ScreenFbo);
        glGenRenderbuffers(1, &m_ColorRb);
        glGenRenderbuffers(1, &m_DepthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, m_ColorRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, m_DepthRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, m_ScreenFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_ColorRb);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_DepthRb);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("graphics: the screen framebuffer " + std::to_string(width) + "x" + std::to_string(height) +
                       " is incomplete");
        m_Width = width;
        m_Height = height;
    }
    // Needed even when the size is unchanged, as drawing into render textures binds other
    // framebuffers.
    glBindFramebuffer(GL_FRAMEBUFFER, m_ScreenFbo);
}

void GraphicsDevice::Present() {
    // Both conditions matter: headless has no callback, and before the first BindScreen there is
    // no framebuffer to show.
    if (m_Present && m_ScreenFbo) m_Present(m_ScreenFbo, m_Width, m_Height);
}

}  // namespace bv
