#include "engine/render/gles/Window.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/EngineTypes.h"
#include "engine/render/gles/GraphicsDevice.h"
#include "engine/ui/KeyInput.h"
#include "engine/ui/PointerInput.h"

namespace bv {

namespace {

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

}  // namespace

std::unique_ptr<Window> Window::Open(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return nullptr;
    };
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wl || !*wl))
        return fail("--window needs a display, but DISPLAY is not set (runs without --window draw headless)");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("cannot start SDL video: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    int w = Screen::width(), h = Screen::height();
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        // A phone-sized screen on a laptop: keep the shape, fit 90 % of the desktop.
        float k = std::min({1.0f, 0.9f * float(desktop.w) / float(w), 0.9f * float(desktop.h) / float(h)});
        w = std::max(1, int(float(w) * k));
        h = std::max(1, int(float(h) * k));
    }
    std::unique_ptr<Window> win(new Window());
    SDL_Window* sdl = SDL_CreateWindow("Brisvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!sdl) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(std::string("cannot open a window: ") + SDL_GetError());
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(sdl);
    if (!ctx) {
        SDL_DestroyWindow(sdl);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(std::string("cannot make an OpenGL ES 3 context for the window: ") + SDL_GetError());
    }
    win->m_Window = sdl;
    win->m_Context = ctx;
    win->m_Width = w;
    win->m_Height = h;
    Window* self = win.get();
    GraphicsDevice::InstallExternal([self] { SDL_GL_MakeCurrent(static_cast<SDL_Window*>(self->m_Window), self->m_Context); },
                                    [self](unsigned fbo, int fw, int fh) { self->present(fbo, fw, fh); });
    if (Engine* engine = Engine::current()) win->m_Poller = engine->addFramePoller([self] { self->PollEvents(); });
    return win;
}

Window::~Window() {
    if (Engine* engine = Engine::current(); engine && m_Poller) engine->removeFramePoller(m_Poller);
    if (m_Context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_Context));
    if (m_Window) SDL_DestroyWindow(static_cast<SDL_Window*>(m_Window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::present(unsigned fbo, int w, int h) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, m_Width, m_Height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_Window));
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

void Window::PollEvents() {
    Engine* engine = Engine::current();
    double now = engine ? engine->time().unscaledTime : 0;
    // Window pixels (top-left origin) to screen pixels (bottom-left origin).
    auto toScreen = [&](float wx, float wy) {
        float sx = float(Screen::width()) / float(m_Width), sy = float(Screen::height()) / float(m_Height);
        return Vector2{wx * sx, float(Screen::height()) - wy * sy};
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                if (engine) engine->requestQuit(0);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as finger events too
                // Pointer ids: -1 left, -2 right, -3 middle (SDL numbers middle 2, right 3).
                PointerInput::Push({e.button.button == SDL_BUTTON_RIGHT    ? -2
                                    : e.button.button == SDL_BUTTON_MIDDLE ? -3
                                                                           : -int(e.button.button),
                                    e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up,
                                    toScreen(float(e.button.x), float(e.button.y)), now});
                break;
            case SDL_MOUSEWHEEL:
                PointerInput::Push({-1, PointerPhase::Scroll, PointerInput::position(), now, {float(e.wheel.x), float(e.wheel.y)}});
                break;
            case SDL_TEXTINPUT: KeyInput::PushText(e.text.text); break;
            case SDL_KEYDOWN: KeyInput::PushKey(KeyOf(e.key.keysym.sym)); break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                PointerInput::Push({-1, PointerPhase::Move, toScreen(float(e.motion.x), float(e.motion.y)), now});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                                     : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                              : PointerPhase::Move;
                PointerInput::Push({int(e.tfinger.fingerId), phase,
                                    toScreen(e.tfinger.x * float(m_Width), e.tfinger.y * float(m_Height)), now});
                break;
            }
            default: break;
        }
    }
}

}  // namespace bv
