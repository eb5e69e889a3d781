/*
 * Shows the engine's frames in an SDL window and feeds the window's input back to the engine. Open
 * starts SDL video, makes a window with an OpenGL ES 3 context, hands that context to
 * GraphicsDevice along with present as the way to show a frame, and registers PollEvents with the
 * current engine. present copies a finished framebuffer into the window, and PollEvents maps
 * window positions back to screen positions; both use WindowViewport::Fit, so a click lands on
 * what is drawn under it. m_Held links the events of a press across polls.
 */
#include "engine/render/gles/Window.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/render/gles/GraphicsDevice.h"
#include "engine/render/gles/WindowViewport.h"
#include "engine/ui/KeyInput.h"
#include "engine/ui/PointerInput.h"

namespace bv {

namespace {

// Covers editing and navigation keys; typed characters come separately as SDL_TEXTINPUT. Other
// keys give KeyCode::None.
KeyCode KeyOf(SDL_Keycode k) {
    switch (k) {
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        default: return KeyCode::None;
    }
}

// A window with an OpenGL ES 3 context, or false and why. SDL's video must be started.
bool MakeWindow(int w, int h, SDL_Window*& window, SDL_GLContext& context, std::string& why) {
    // SDL reads these attributes while creating the window and context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window = SDL_CreateWindow("Brisvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) {
        why = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        why = std::string("cannot make an OpenGL ES 3 context for the window: ") + SDL_GetError();
        // Window and context are both null after a failure here, so the caller can try again
        // without leaking the first window.
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<Window> Window::Open(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return nullptr;
    };
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset. Checking here gives a clear message before SDL is
    // started.
    if ((!x || !*x) && (!wl || !*wl))
        return fail("--window needs a display, but DISPLAY is not set (runs without --window draw headless)");
    // NOTE: on X11 SDL makes ES contexts through GLX by default; EGL is the stack the headless
    // device already uses, so it comes first, GLX second (SDL_VIDEO_X11_FORCE_EGL=0 skips EGL).
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    std::string why;
    SDL_Window* sdl = nullptr;
    SDL_GLContext ctx = nullptr;
    // The second round runs when the first made no context and the driver is x11. Each round
    // starts video once and the retry stops it first, so a single start is left to undo, either
    // below on failure or in the destructor.
    for (int attempt = 0; attempt < 2 && !ctx; ++attempt) {
        if (attempt == 1) {
            // The driver name may be null, and building a std::string from null is undefined.
            if (std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "") != "x11") break;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the GL library is chosen when video starts
            SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("cannot start SDL video: ") + SDL_GetError());
        int w = Screen::width(), h = Screen::height();
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
            // A phone-sized screen on a laptop: keep the shape, fit 90 % of the desktop.
            float k = std::min({1.0f, 0.9f * float(desktop.w) / float(w), 0.9f * float(desktop.h) / float(h)});
            // k is at most 1, so a small screen is not enlarged. A 1080x1920 screen on a 1920x1080
            // desktop gets k = min(1, 1.6, 0.506), a window of about 546x972.
            w = std::max(1, int(float(w) * k));
            h = std::max(1, int(float(h) * k));
        }
        MakeWindow(w, h, sdl, ctx, why);
    }
    if (!ctx) {
        // Undoes the last successful start, also when the loop left early because the driver is
        // not x11.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(why);
    }
    std::unique_ptr<Window> win(new Window());
    win->m_Window = sdl;
    win->m_Context = ctx;
    // This is the size in window coordinates, the ones mouse events use; present asks for the
    // drawable size in pixels itself.
    SDL_GetWindowSize(sdl, &win->m_Width, &win->m_Height);
    // SDL has just made the new context current, so EGL knows of one exactly when the context was
    // made through EGL. The log uses this on x11 and names the video driver elsewhere.
    const char* api = eglGetCurrentContext() != EGL_NO_CONTEXT ? "EGL" : "GLX";
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    Log::Info("window: " + std::to_string(win->m_Width) + "x" + std::to_string(win->m_Height) + " for the " +
              std::to_string(Screen::width()) + "x" + std::to_string(Screen::height()) + " screen, " +
              (version ? version : "?") + " (" + (renderer ? renderer : "?") + ") through " +
              (std::string(SDL_GetCurrentVideoDriver()) == "x11" ? api : SDL_GetCurrentVideoDriver()));
    // The Window is on the heap, so this pointer stays good when the unique_ptr moves. The
    // callbacks below keep it and may run only while the Window lives.
    Window* self = win.get();
    GraphicsDevice::InstallExternal([self] { SDL_GL_MakeCurrent(static_cast<SDL_Window*>(self->m_Window), self->m_Context); },
                                    [self](unsigned fbo, int fw, int fh) { self->present(fbo, fw, fh); });
    // Without a current engine at this moment no poller is added, and nothing here calls
    // PollEvents.
    if (Engine* engine = Engine::current()) win->m_Poller = engine->addFramePoller([self] { self->PollEvents(); });
    return win;
}

Window::~Window() {
    // The poller goes first, since it would call into this object after its window is gone.
    if (Engine* engine = Engine::current(); engine && m_Poller) engine->removeFramePoller(m_Poller);
    // The context is deleted before the window it was made for, and video stops last.
    if (m_Context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_Context));
    if (m_Window) SDL_DestroyWindow(static_cast<SDL_Window*>(m_Window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::present(unsigned fbo, int w, int h) {
    SDL_Window* window = static_cast<SDL_Window*>(m_Window);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    const WindowViewport to = WindowViewport::Fit(w, h, dw, dh);
    // The frame may end with a scissor on; it would cut the bars' clear and the copy.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor) glDisable(GL_SCISSOR_TEST);
    // Framebuffer 0 is the window's own back buffer.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Bars exist only when the picture does not fill the window; otherwise the copy covers every
    // pixel and no clear is needed.
    if (to.width != dw || to.height != dh) {
        GLfloat clear[4];
        // The clear colour is context state shared with the engine's drawing, so it is saved and
        // put back.
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
    }
    // to.y counts from the top while the blit counts from the bottom: with dh 1000, to.y 100 and
    // to.height 700 the copy fills rows 200 to 900. The picture itself is not flipped.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    // The window's framebuffer has its origin at the bottom left.
    glBlitFramebuffer(0, 0, w, h, to.x, dh - to.y - to.height, to.x + to.width, dh - to.y, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    SDL_GL_SwapWindow(window);
    // Binds the frame for both drawing and reading again, so later GL calls do not hit the window.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

void Window::PollEvents() {
    Engine* engine = Engine::current();
    // One time is taken for the whole batch, so events read in the same poll carry equal stamps.
    double now = engine ? engine->time().unscaledTime : 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(m_Window), &m_Width, &m_Height);
    const int sw = Screen::width(), sh = Screen::height();
    // Fitted to the window size, not the drawable size, because the event positions below are in
    // window coordinates.
    const WindowViewport view = WindowViewport::Fit(sw, sh, m_Width, m_Height);
    // A press on a bar beside the picture is nobody's; its release and moves are dropped with it,
    // while a held pointer dragged off the picture keeps going, clamped to its edge.
    auto send = [&](int id, PointerPhase phase, float wx, float wy) {
        Vector2 at;
        const bool inside = view.ToScreen(wx, wy, sw, sh, at);
        const auto held = std::find(m_Held.begin(), m_Held.end(), id);
        if (phase == PointerPhase::Down) {
            if (!inside) return;
            // A repeated press of a held id is still passed on but not stored twice, so one
            // release clears it.
            if (held == m_Held.end()) m_Held.push_back(id);
        } else if (phase == PointerPhase::Up) {
            // No press was passed on for this id, so its release is dropped.
            if (held == m_Held.end()) return;
            m_Held.erase(held);
        } else if (!inside && held == m_Held.end()) {
            return;
        }
        PointerInput::Push({id, phase, at, now});
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                // This only asks for the quit; the loop goes on and empties the queue.
                if (engine) engine->requestQuit(0);
                break;
            // Buttons beyond the first three use their negated SDL number, so button 4 becomes -4.
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as finger events too
                // Pointer ids: -1 left, -2 right, -3 middle (SDL numbers middle 2, right 3).
                send(e.button.button == SDL_BUTTON_RIGHT    ? -2
                     : e.button.button == SDL_BUTTON_MIDDLE ? -3
                                                            : -int(e.button.button),
                     e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up, float(e.button.x),
                     float(e.button.y));
                break;
            case SDL_MOUSEWHEEL:
                // Scrolling skips send, so it passes even over a bar and leaves m_Held alone; its
                // position comes from PointerInput.
                PointerInput::Push({-1, PointerPhase::Scroll, PointerInput::position(), now, {float(e.wheel.x), float(e.wheel.y)}});
                break;
            case SDL_TEXTINPUT: KeyInput::PushText(e.text.text); break;
            // The repeat flag is not tested, so a key held down is pushed again with each
            // auto-repeat.
            case SDL_KEYDOWN: KeyInput::PushKey(KeyOf(e.key.keysym.sym)); break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                // Mouse motion carries id -1 whichever button is down.
                send(-1, PointerPhase::Move, float(e.motion.x), float(e.motion.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                                     : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                              : PointerPhase::Move;
                // SDL gives finger positions as fractions of the window, so they are scaled to
                // window coordinates first: 0.5 in a window 400 wide becomes 200.
                send(int(e.tfinger.fingerId), phase, e.tfinger.x * float(m_Width), e.tfinger.y * float(m_Height));
                break;
            }
            default: break;
        }
    }
}

}  // namespace bv
