#pragma once
// Draws every frame of an engine once drawing is enabled: the cameras in depth order, each into
// the screen or its target texture (clear, scene renderers, then the canvases placed before it),
// then the overlay canvases over the screen. Runs in the frame's render phase, after LateUpdate
// and before the end-of-frame tasks, so those tasks (captures) see the finished frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/Graphics.h"

namespace bv {

class Camera;
class CanvasDrawer;
class GlDrawer;
class GpuTextures;
class GraphicsDevice;
class RenderTexture;
class Texture2D;

struct RenderStats {
    int frame = 0;          // engine frame that was drawn
    int drawCalls = 0;
    int64_t vertices = 0;
    int cameras = 0;
    int canvases = 0;
    int renderers = 0;
};

class RenderPipeline : public EngineExtension, public GraphicsBlitter {
public:
    explicit RenderPipeline(Engine& engine);
    ~RenderPipeline() override;

    // Turns drawing on for the current engine (headless unless a window installed its device).
    // Null, with the reason logged and in *error, when there is no graphics device.
    static RenderPipeline* Enable(std::string* error = nullptr);
    // The current engine's pipeline when drawing is on, else null.
    static RenderPipeline* Active();

    // Draws one frame now (the render phase calls it).
    void RenderFrame();
    const RenderStats& lastFrame() const { return m_Last; }
    int framesDrawn() const { return m_FramesDrawn; }
    // Off: every graphic is its own draw call (for measuring what batching saves).
    void setBatching(bool on);

    // The last drawn screen, read back into a new readable texture.
    std::shared_ptr<Texture2D> CaptureScreen();
    // Copies a block of the screen (or of a render texture) into dst at (dstX, dstY); the block is
    // clipped to both; false (logged) when nothing overlaps or there is nothing drawn yet.
    bool ReadPixels(Texture2D& dst, RectInt source, int dstX, int dstY, RenderTexture* from = nullptr);
    // Writes the screen as PNG after the next drawn frame. The result (and any error) goes to done.
    void QueueScreenshot(std::string path, std::function<void(bool ok, const std::string& error)> done = {});
    // Called after each drawn frame, before presenting (the player's frame screenshots).
    int addFrameListener(std::function<void(RenderPipeline&)> fn);
    void removeFrameListener(int id);

    GpuTextures& textures() { return *m_Textures; }
    void onPhase(FramePhase phase) override;
    // Graphics::Blit while drawing is on.
    void Blit(Texture2D* source, RenderTexture* destination, const Object* material, int pass) override;

private:
    void drawCamera(Camera& camera);
    // The camera's renderers and canvases into the bound framebuffer at the given viewport.
    void drawScene(Camera& camera, int x, int y, int width, int height);
    void bindCameraTarget(Camera& camera);
    void writeScreenshots();

    bool m_Enabled = false;
    GraphicsDevice* m_Device = nullptr;
    std::unique_ptr<GpuTextures> m_Textures;
    std::unique_ptr<GlDrawer> m_Drawer;
    std::unique_ptr<CanvasDrawer> m_Canvas;
    RenderStats m_Last;
    RenderStats m_Current;
    int m_FramesDrawn = 0;
    struct PendingShot {
        std::string path;
        std::function<void(bool, const std::string&)> done;
    };
    std::vector<PendingShot> m_Shots;
    struct Listener {
        int id;
        std::function<void(RenderPipeline&)> fn;
    };
    std::vector<Listener> m_Listeners;
    int m_NextListener = 1;
    // Where a blit to null goes while a camera's image effects run.
    Camera* m_EffectCamera = nullptr;
};

}  // namespace bv
