// Frame time of a busy UI (2,000 images in 20 canvases and 200 text labels) drawn headless by the
// engine, beside a minimal hand-written OpenGL ES loop that draws the same quads with one texture
// in the same run; draw calls per frame with and without batching; and the time to rasterise
// 1,000 distinct glyphs into the glyph atlas. Every frame ends with glFinish, so both sides pay
// for the pixels, not only for queuing commands.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/MedianMain.h"
#include "bench/support/OursVsPlainReporter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/RenderSink.h"
#include "engine/render/Sprite.h"
#include "engine/render/gles/GraphicsDevice.h"
#include "engine/render/gles/RenderPipeline.h"
#include "engine/render/gles/ShaderProgram.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

using namespace bv;

constexpr int kWidth = 540, kHeight = 960;
constexpr int kCanvases = 20, kImagesPerCanvas = 100, kLabelsPerCanvas = 10;

void PerFrame(benchmark::State& state) {
    // Wall time per frame: the rasteriser works on threads of its own, which CPU time would miss.
    state.counters["ns/op"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

GameObject* Place(Transform* parent, float x, float y, float w, float h) {
    auto* go = GameObject::CreateUI("e", parent);
    auto* rt = go->rectTransform();
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setAnchoredPosition({x, y});
    rt->setSizeDelta({w, h});
    return go;
}

// The UI scene; returns the number of quads it draws (after one frame has built the meshes).
struct UiScene {
    std::unique_ptr<Engine> engine;
    RenderPipeline* pipeline = nullptr;
    size_t quads = 0;
    // Every graphic's mesh in screen pixels, in drawing order, for the plain loop to draw as well.
    std::vector<DrawVertex> vertices;
    std::vector<uint32_t> indices;

    explicit UiScene(bool batching) {
        EngineOptions o;
        o.screenWidth = kWidth;
        o.screenHeight = kHeight;
        engine = std::make_unique<Engine>(o);
        pipeline = RenderPipeline::Enable();
        if (!pipeline) return;
        pipeline->setBatching(batching);
        auto tex = Texture2D::Create(64, 64, TextureFormat::RGBA32, false, "tiles");
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) tex->SetPixel(x, y, {uint8_t(x * 4), uint8_t(y * 4), 200, 255});
        auto sprite = Sprite::Create(tex, {0, 0, 64, 64}, {0.5f, 0.5f});
        for (int c = 0; c < kCanvases; ++c) {
            auto* go = GameObject::CreateUI("canvas" + std::to_string(c));
            go->AddComponent<Canvas>()->setSortingOrder(c);
            for (int i = 0; i < kImagesPerCanvas; ++i)
                Place(go->transform(), float((i * 53 + c * 7) % (kWidth - 40)), float((i * 97 + c * 31) % (kHeight - 40)), 40, 40)
                    ->AddComponent<Image>()
                    ->setSprite(sprite);
            for (int i = 0; i < kLabelsPerCanvas; ++i) {
                auto* t = Place(go->transform(), 10, float(20 + (i * 90 + c * 13) % (kHeight - 60)), 300, 40)->AddComponent<Text>();
                t->setFontSize(18);
                t->setText("Label " + std::to_string(c * kLabelsPerCanvas + i) + " gold");
            }
        }
        engine->step();
        quads = size_t(pipeline->lastFrame().vertices / 4);
        for (int c = 0; c < kCanvases; ++c) {
            GameObject* canvas = GameObject::Find("canvas" + std::to_string(c));
            for (Graphic* g : canvas->GetComponentsInChildren<Graphic>()) {
                Matrix4x4 m = g->transform()->localToWorldMatrix();
                uint32_t base = uint32_t(vertices.size());
                for (const UIVertex& v : g->mesh().vertices())
                    vertices.push_back({m.MultiplyPoint3x4(v.position), v.color, v.uv0, v.uv1});
                for (uint32_t i : g->mesh().indices()) indices.push_back(base + i);
            }
        }
    }
};

void Ours_UiFrame(benchmark::State& state, bool batching) {
    Log::SetConsoleEnabled(false);
    UiScene scene(batching);
    if (!scene.pipeline) {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    for (auto _ : state) {
        scene.engine->step();
        glFinish();
    }
    PerFrame(state);
    state.counters["draw_calls"] = scene.pipeline->lastFrame().drawCalls;
    state.counters["vertices"] = double(scene.pipeline->lastFrame().vertices);
}

void Ours_UiFrame(benchmark::State& state) { Ours_UiFrame(state, true); }
void Ours_UiFrameWithoutBatching(benchmark::State& state) { Ours_UiFrame(state, false); }

// The same number of textured quads, streamed and drawn in one call with one texture: the least a
// renderer of this scene can do per frame.
void Plain_UiFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    std::vector<DrawVertex> vertices;
    std::vector<uint32_t> indices;
    {
        // The engine's scene, drawn once to take its geometry, so both sides draw the same quads.
        UiScene scene(true);
        if (!scene.pipeline) {
            state.SkipWithError("no OpenGL ES device");
            return;
        }
        vertices = scene.vertices;
        indices = scene.indices;
    }
    const size_t quads = vertices.size() / 4;
    GraphicsDevice* device = GraphicsDevice::Get();
    device->MakeCurrent();
    const char* src =
        "#ifdef VERTEX\nin vec3 a_position; in vec4 a_color; in vec2 a_uv0; uniform mat4 bv_MatrixMVP;\n"
        "out vec4 c; out vec2 uv; void main() { gl_Position = bv_MatrixMVP * vec4(a_position, 1.0); c = a_color; uv = a_uv0; }\n#endif\n"
        "#ifdef FRAGMENT\nin vec4 c; in vec2 uv; uniform sampler2D _MainTex; out vec4 o;\n"
        "void main() { o = texture(_MainTex, uv) * c; }\n#endif\n";
    std::string error;
    auto program = ShaderProgram::Compile("plain", src, &error);
    using V = DrawVertex;
    std::vector<uint8_t> pixels(64 * 64 * 4, 200);
    GLuint tex = 0, vao = 0, vbo = 0, ibo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(offsetof(V, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, uv0)));
    Matrix4x4 mvp = Matrix4x4::Ortho(0, kWidth, 0, kHeight, -1, 1);
    device->BindScreen(kWidth, kHeight);
    for (auto _ : state) {
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program->id());
        glUniformMatrix4fv(program->location("bv_MatrixMVP"), 1, GL_FALSE, mvp.m);
        glBindTexture(GL_TEXTURE_2D, tex);
        glBindVertexArray(vao);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(V)), vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT, nullptr);
        glFinish();
    }
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
    glDeleteTextures(1, &tex);
    PerFrame(state);
    state.counters["draw_calls"] = 1;
    state.counters["quads"] = double(quads);
}

// 1,000 distinct glyphs of the default font rasterised into an empty atlas page and uploaded.
void GlyphAtlasFill(benchmark::State& state) {
    auto font = Font::Default();
    if (!font) {
        state.SkipWithError("no default font");
        return;
    }
    auto& atlas = GlyphAtlas::instance();
    for (auto _ : state) {
        atlas.Reset();
        for (uint32_t g = 1; g <= 1000; ++g) benchmark::DoNotOptimize(font->RenderGlyph(g, 20, false));
        atlas.ApplyIfChanged();
    }
    state.counters["ns_per_glyph"] =
        benchmark::Counter(double(state.iterations()) * 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["glyphs"] = double(atlas.glyphCount());
}

BENCHMARK(Ours_UiFrame)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(Ours_UiFrameWithoutBatching)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(Plain_UiFrame)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(GlyphAtlasFill)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bv::bench::OursVsPlainReporter reporter;
    return bv::bench::RunWithMedians(argc, argv, &reporter);
}
