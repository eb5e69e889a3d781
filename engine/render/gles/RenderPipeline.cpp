/*
 * Draws the frame when the engine reaches its Render phase. RenderFrame brings the canvases up to
 * date, clears the screen framebuffer, draws the active cameras from low to high depth and the
 * overlay canvases over them, then writes queued screenshots, calls the listeners and presents.
 * drawCamera draws the scene straight into the camera's target or, with image effects active,
 * through temporary textures, with Blit resolving a null destination to that camera's target.
 * Enable must have succeeded for the current engine first; until then RenderFrame and Blit do
 * nothing. Scene, canvas and blit drawing share one GlDrawer and one GpuTextures.
 */
#include "engine/render/gles/RenderPipeline.h"

#include <GLES3/gl3.h>

#include <algorithm>

#include "engine/content/Material.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/io/AtomicFileWriter.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/gles/CanvasDrawer.h"
#include "engine/render/gles/GlDrawer.h"
#include "engine/render/gles/GpuTextures.h"
#include "engine/render/gles/GraphicsDevice.h"
#include "engine/render/gles/ShaderProgram.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/SortingLayer.h"

namespace bv {

namespace {

struct CanvasEntry {
    Canvas* canvas;  // the canvas that sorts (a root, or a nested one with overrideSorting)
    Canvas* root;
    int layer;
    int order;
    size_t sequence;
};

// Canvases that sort on their own, each with the root that decides where it is drawn.
std::vector<CanvasEntry> SortingCanvases() {
    std::vector<CanvasEntry> out;
    auto* registry = CanvasUpdateRegistry::instance();
    if (!registry) return out;
    size_t sequence = 0;
    for (Canvas* c : registry->canvases()) {
        if (!c->isActiveAndEnabled() || !c->gameObject()->activeInHierarchy()) continue;
        bool root = c->isRootCanvas();
        if (!root && !c->overrideSorting()) continue;
        Canvas* r = c->rootCanvas();
        out.push_back({c, r, SortingLayer::GetLayerValueFromID(c->sortingLayerID()), c->renderOrder(), sequence++});
    }
    // Ties keep the registry's order because the sort is stable: two canvases with layer 0 and
    // order 5 are drawn in the order they were listed.
    std::stable_sort(out.begin(), out.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        return a.order < b.order;
    });
    return out;
}

void Clear(CameraClearFlags flags, Color bg) {
    GLbitfield bits = 0;
    if (flags == CameraClearFlags::Skybox || flags == CameraClearFlags::SolidColor) {
        glClearColor(bg.r, bg.g, bg.b, bg.a);
        bits = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    } else if (flags == CameraClearFlags::Depth) {
        bits = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    if (!bits) return;
    // glClear obeys the write masks, and an earlier draw may have left some off; without this
    // reset parts of the buffers would keep old values.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClear(bits);
}

}  // namespace

RenderPipeline::RenderPipeline(Engine&) {}

RenderPipeline::~RenderPipeline() {
    if (Graphics::blitter() == this) Graphics::SetBlitter(nullptr);
    // Deleting GL objects needs the context. The canvas drawer goes first, then the drawer, then
    // the textures, because each was built over a reference to the next.
    if (m_Device) m_Device->MakeCurrent();
    m_Canvas.reset();
    m_Drawer.reset();
    m_Textures.reset();
}

RenderPipeline* RenderPipeline::Enable(std::string* error) {
    Engine* engine = Engine::current();
    if (!engine) {
        if (error) *error = "graphics: no engine";
        return nullptr;
    }
    GraphicsDevice* device = GraphicsDevice::Get(error);
    if (!device) return nullptr;
    auto& p = engine->extension<RenderPipeline>();
    // Built once per engine: a second Enable keeps the existing drawers and textures and just
    // registers the blitter again.
    if (!p.m_Enabled) {
        device->MakeCurrent();
        p.m_Device = device;
        p.m_Textures = std::make_unique<GpuTextures>();
        p.m_Drawer = std::make_unique<GlDrawer>(*p.m_Textures);
        p.m_Canvas = std::make_unique<CanvasDrawer>(*p.m_Drawer);
        p.m_Enabled = true;
    }
    Graphics::SetBlitter(&p);
    return &p;
}

RenderPipeline* RenderPipeline::Active() {
    Engine* engine = Engine::current();
    if (!engine) return nullptr;
    auto& p = engine->extension<RenderPipeline>();
    return p.m_Enabled ? &p : nullptr;
}

void RenderPipeline::setBatching(bool on) {
    if (m_Canvas) m_Canvas->setBatching(on);
}

void RenderPipeline::onPhase(FramePhase phase) {
    if (phase == FramePhase::Render && m_Enabled) RenderFrame();
}

void RenderPipeline::RenderFrame() {
    if (!m_Enabled) return;
    m_Device->MakeCurrent();
    // Graphics marked during the frame rebuild before they are drawn.
    if (auto* registry = CanvasUpdateRegistry::instance()) registry->PerformUpdate();
    m_Drawer->ResetCounters();
    m_Current = {};
    Engine* engine = Engine::current();
    m_Current.frame = engine ? engine->time().frameCount : 0;

    const int w = Screen::width(), h = Screen::height();
    m_Device->BindScreen(w, h);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, w, h);
    // Stencil is cleared here and by cameras only: every mask takes its level back off after its
    // children, so each canvas leaves the stencil as it found it.
    Clear(CameraClearFlags::SolidColor, Color::black());

    std::vector<Camera*> cameras = Camera::allCameras();
    // Lower depth first, so a camera at 1 draws over one at 0; equal depths keep the listed order.
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
    for (Camera* cam : cameras)
        if (cam->isActiveAndEnabled()) drawCamera(*cam);

    // Overlay canvases (and camera canvases without a camera) go over everything on the screen.
    m_Device->BindScreen(w, h);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, w, h);
    // One unit is one pixel with the origin at the lower left: at a width of 800, x = 400 lands in
    // the middle. The deep z range keeps canvas elements with a z offset from being cut off.
    Matrix4x4 screen = Matrix4x4::Ortho(0, float(w), 0, float(h), -100000.0f, 100000.0f);
    for (const CanvasEntry& e : SortingCanvases()) {
        RenderMode mode = e.root->renderMode();
        bool overlay = mode == RenderMode::ScreenSpaceOverlay || (mode == RenderMode::ScreenSpaceCamera && !e.root->worldCamera());
        if (!overlay) continue;
        m_Canvas->DrawCanvas(*e.canvas, screen);
        ++m_Current.canvases;
    }
    m_Current.drawCalls = m_Drawer->drawCalls();
    m_Current.vertices = m_Drawer->vertexCount();
    m_Last = m_Current;
    // Counted before the screenshots, because CaptureScreen refuses while this is 0, which would
    // fail a shot in the first frame.
    ++m_FramesDrawn;
    writeScreenshots();
    // A copy is walked, so a listener may add or remove listeners; one removed during this loop is
    // still called for this frame.
    auto listeners = m_Listeners;
    for (auto& l : listeners) l.fn(*this);
    m_Device->Present();
    if (m_FramesDrawn % 30 == 0) m_Textures->Sweep();
}

void RenderPipeline::bindCameraTarget(Camera& cam) {
    if (RenderTexture* target = cam.targetTexture().get())
        glBindFramebuffer(GL_FRAMEBUFFER, m_Textures->Framebuffer(*target));
    else
        m_Device->BindScreen(Screen::width(), Screen::height());
}

void RenderPipeline::drawCamera(Camera& cam) {
    Rect px = cam.pixelRect();
    // Adding 0.5 before the truncation rounds to the nearest pixel, 100.6 to 101. An empty
    // viewport ends here, before a texture of no size is asked for.
    int x = int(px.x + 0.5f), y = int(px.y + 0.5f), pw = int(px.width + 0.5f), ph = int(px.height + 0.5f);
    if (pw <= 0 || ph <= 0) return;
    std::vector<ImageEffect*> effects;
    for (ImageEffect* e : cam.gameObject()->GetComponents<ImageEffect>())
        if (e->isActiveAndEnabled()) effects.push_back(e);
    if (effects.empty()) {
        bindCameraTarget(cam);
        drawScene(cam, x, y, pw, ph);
        return;
    }
    // The camera draws into a texture of its viewport's size; the effects carry it on, the last
    // one into the camera's own target.
    auto source = RenderTexture::GetTemporary(pw, ph, 24);
    unsigned sourceFbo = m_Textures->Framebuffer(*source);
    if (cam.clearFlags() == CameraClearFlags::Depth || cam.clearFlags() == CameraClearFlags::Nothing) {
        // A camera that keeps the colour draws over what earlier cameras left in its target, so
        // its effects start from that picture (not from a cleared or reused texture).
        bindCameraTarget(cam);
        GLint target = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(target));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sourceFbo);
        glDisable(GL_SCISSOR_TEST);
        // Copies colour only, at equal size. A viewport at 100, 50 of 200 x 100 is read from
        // 100..300 by 50..150 and lands at 0..200 by 0..100, since the temporary texture starts at
        // the viewport's corner.
        glBlitFramebuffer(x, y, x + pw, y + ph, 0, 0, pw, ph, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sourceFbo);
    drawScene(cam, 0, 0, pw, ph);
    // While this is set, Blit with a null destination goes to this camera's target and viewport;
    // left set, later blits meant for the screen would land there too.
    m_EffectCamera = &cam;
    for (size_t i = 0; i < effects.size(); ++i) {
        bool last = i + 1 == effects.size();
        // With two effects, the first reads the scene and writes a temporary texture, the second
        // reads that and gets null, which means the camera's target. The scene texture had depth;
        // these carry colour alone.
        auto destination = last ? nullptr : RenderTexture::GetTemporary(pw, ph, 0);
        // An effect may disable or destroy others; what it does to itself takes effect next frame.
        effects[i]->OnRenderImage(*source, destination.get());
        // The input is given back once the effect has read it, and the output becomes the next
        // input; after the last effect source is null.
        RenderTexture::ReleaseTemporary(source);
        source = destination;
    }
    m_EffectCamera = nullptr;
}

void RenderPipeline::drawScene(Camera& cam, int x, int y, int pw, int ph) {
    glViewport(x, y, pw, ph);
    // The viewport does not limit glClear but the scissor does, so it has to be on before Clear or
    // a split-screen camera would wipe its neighbours.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, pw, ph);
    Clear(cam.clearFlags(), cam.backgroundColor());
    ++m_Current.cameras;

    Matrix4x4 vp = cam.projectionMatrix() * cam.worldToCameraMatrix();
    m_Drawer->setViewProjection(vp);
    Vector3 eye = cam.transform()->position();
    struct Item {
        Renderer* r;
        int layer, order;
        float distance;
    };
    std::vector<Item> items;
    for (Renderer* r : Renderer::allRenderers()) {
        if (!r->isActiveAndEnabled() || !cam.IsLayerVisible(r->gameObject()->layer())) continue;
        items.push_back({r, SortingLayer::GetLayerValueFromID(r->sortingLayerID()), r->sortingOrder(),
                         (r->transform()->position() - eye).sqrMagnitude()});
    }
    // Far to near inside one sorting layer and order, so transparent sprites blend correctly.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.distance > b.distance;
    });
    for (const Item& i : items) i.r->Render(*m_Drawer, cam);
    m_Current.renderers += int(items.size());

    for (const CanvasEntry& e : SortingCanvases()) {
        RenderMode mode = e.root->renderMode();
        // A camera canvas belongs to its one camera, while a world canvas is drawn by each camera
        // that sees its layer and so can count several times in a frame. Overlay canvases are left
        // to RenderFrame.
        bool mine = (mode == RenderMode::ScreenSpaceCamera && e.root->worldCamera() == &cam) ||
                    (mode == RenderMode::WorldSpace && cam.IsLayerVisible(e.canvas->gameObject()->layer()));
        if (!mine) continue;
        m_Canvas->DrawCanvas(*e.canvas, vp);
        ++m_Current.canvases;
    }
    glDisable(GL_SCISSOR_TEST);
}

// A null destination has two meanings: the camera's target during its effects, the screen
// otherwise.
void RenderPipeline::Blit(Texture2D* source, RenderTexture* destination, const Object* material, int pass) {
    if (!m_Enabled) return;
    m_Device->MakeCurrent();
    if (destination) {
        // Framebuffer may build the target here and change viewport and scissor on the way, so
        // both are set after it.
        glBindFramebuffer(GL_FRAMEBUFFER, m_Textures->Framebuffer(*destination));
        glViewport(0, 0, destination->width(), destination->height());
        glDisable(GL_SCISSOR_TEST);
    } else if (m_EffectCamera) {
        bindCameraTarget(*m_EffectCamera);
        Rect px = m_EffectCamera->pixelRect();
        int x = int(px.x + 0.5f), y = int(px.y + 0.5f), pw = int(px.width + 0.5f), ph = int(px.height + 0.5f);
        glViewport(x, y, pw, ph);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, pw, ph);
    } else {
        m_Device->BindScreen(Screen::width(), Screen::height());
        glViewport(0, 0, Screen::width(), Screen::height());
        glDisable(GL_SCISSOR_TEST);
    }
    // Corners are in clip space and uv 0,0 sits at the lower left, so the picture keeps its
    // orientation; the two triangles share the diagonal from corner 0 to corner 2.
    static const DrawVertex kQuad[4] = {{{-1, -1, 0}, {255, 255, 255, 255}, {0, 0}, {}},
                                        {{-1, 1, 0}, {255, 255, 255, 255}, {0, 1}, {}},
                                        {{1, 1, 0}, {255, 255, 255, 255}, {1, 1}, {}},
                                        {{1, -1, 0}, {255, 255, 255, 255}, {1, 0}, {}}};
    static const uint32_t kIndices[6] = {0, 1, 2, 2, 3, 0};
    DrawState state;
    state.program = m_Drawer->PassProgramFor(material, pass);
    state.material = dynamic_cast<const Material*>(material);
    state.texture = source;
    state.mvp = Matrix4x4::identity();
    m_Drawer->Submit(state, kQuad, kIndices);
    glDisable(GL_SCISSOR_TEST);
}

std::shared_ptr<Texture2D> RenderPipeline::CaptureScreen() {
    if (!m_Enabled || m_FramesDrawn == 0) {
        Log::Error("graphics: nothing has been drawn yet, so there is no screen to capture");
        return nullptr;
    }
    // The framebuffer's own size is used, as the Screen size may have changed since the last
    // frame.
    int w = m_Device->screenWidth(), h = m_Device->screenHeight();
    auto tex = Texture2D::Create(w, h, TextureFormat::RGBA32, false, "Screen");
    if (!ReadPixels(*tex, {0, 0, w, h}, 0, 0)) return nullptr;
    tex->Apply();
    return tex;
}

bool RenderPipeline::ReadPixels(Texture2D& dst, RectInt source, int dstX, int dstY, RenderTexture* from) {
    if (!m_Enabled || (!from && m_FramesDrawn == 0)) {
        Log::Error("graphics: ReadPixels before anything was drawn");
        return false;
    }
    m_Device->MakeCurrent();
    int srcW = m_Device->screenWidth(), srcH = m_Device->screenHeight();
    if (from) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_Textures->Framebuffer(*from));
        srcW = from->width();
        srcH = from->height();
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, m_Device->screenFramebuffer());
    }
    // Clip the block to the source and to the destination.
    int x0 = std::max({source.x, 0, source.x - dstX}), y0 = std::max({source.y, 0, source.y - dstY});
    // Example: 100 x 50 read from x = -10 into a 64 wide texture at dstX 0 from an 800 wide
    // screen. x0 is 0 and x1 is min(90, 800, 54) = 54; the 54 columns then go to dstX + 10, ending
    // exactly at 64.
    int x1 = std::min({source.x + source.width, srcW, source.x + dst.width() - dstX});
    int y1 = std::min({source.y + source.height, srcH, source.y + dst.height() - dstY});
    if (x1 <= x0 || y1 <= y0) {
        Log::Error("ReadPixels: the block lies outside the source or the destination texture");
        return false;
    }
    int bw = x1 - x0, bh = y1 - y0;
    std::vector<Color32> pixels(size_t(bw) * size_t(bh));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, y0, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The screen is opaque, whatever alpha the cameras cleared to; render textures keep theirs.
    if (!from)
        for (Color32& p : pixels) p.a = 255;
    return dst.SetPixels32(dstX + (x0 - source.x), dstY + (y0 - source.y), bw, bh, pixels);
}

void RenderPipeline::QueueScreenshot(std::string path, std::function<void(bool, const std::string&)> done) {
    m_Shots.push_back({std::move(path), std::move(done)});
}

void RenderPipeline::writeScreenshots() {
    if (m_Shots.empty()) return;
    // The queue is emptied before the callbacks run, so a shot queued from done waits for the next
    // frame and does not disturb this loop.
    auto shots = std::move(m_Shots);
    m_Shots.clear();
    auto screen = CaptureScreen();
    // An empty PNG stands for a failed capture and for a failed encoding; each shot then fails
    // with the same message.
    std::vector<uint8_t> png = screen ? screen->EncodeToPNG() : std::vector<uint8_t>{};
    for (auto& s : shots) {
        std::string error;
        AtomicFileWriter out;
        out.setDurable(false);
        if (png.empty())
            error = "the screen could not be read";
        else if (!out.open(s.path) || !out.write(reinterpret_cast<const char*>(png.data()), png.size()) || !out.commit())
            error = out.error();
        if (!error.empty()) Log::Error("screenshot '" + s.path + "' not written: " + error);
        if (s.done) s.done(error.empty(), error);
    }
}

int RenderPipeline::addFrameListener(std::function<void(RenderPipeline&)> fn) {
    m_Listeners.push_back({m_NextListener, std::move(fn)});
    // Ids count up and are not reused, so removing an old id cannot hit a later listener.
    return m_NextListener++;
}

void RenderPipeline::removeFrameListener(int id) {
    std::erase_if(m_Listeners, [id](const Listener& l) { return l.id == id; });
}

}  // namespace bv
