// The shaders that ship with the engine. Each is one GLSL ES 3.00 source with a VERTEX and a
// FRAGMENT section; uniforms named like material properties take the material's values.
#include <cstring>
#include <string>

#include "engine/render/gles/ShaderLibrary.h"

namespace bv {

namespace {

// Shared vertex stage: clip-space position, colour, texture coordinates (with the material's main
// texture tiling and offset) and the vertex position before the matrix (UI clipping compares it
// with the canvas-space clip rectangle).
#define BV_COMMON_VERTEX                                                     \
    "#ifdef VERTEX\n"                                                        \
    "in vec3 a_position; in vec4 a_color; in vec2 a_uv0; in vec2 a_uv1;\n"   \
    "uniform mat4 bv_MatrixMVP; uniform vec4 _MainTex_ST;\n"                \
    "out vec4 v_color; out vec2 v_uv; out vec2 v_uv1; out vec2 v_local;\n"   \
    "void main() {\n"                                                        \
    "  gl_Position = bv_MatrixMVP * vec4(a_position, 1.0);\n"                \
    "  v_color = a_color; v_uv = a_uv0 * _MainTex_ST.xy + _MainTex_ST.zw;\n" \
    "  v_uv1 = a_uv1; v_local = a_position.xy;\n"                           \
    "}\n"                                                                    \
    "#endif\n"

#define BV_FRAGMENT_HEAD                                                          \
    "#ifdef FRAGMENT\n"                                                           \
    "in vec4 v_color; in vec2 v_uv; in vec2 v_uv1; in vec2 v_local;\n"            \
    "uniform sampler2D _MainTex; uniform vec4 _MainTex_TexelSize; uniform vec4 _Color;\n" \
    "uniform vec4 _ClipRect; uniform float _UseClipRect; uniform float _UseAlphaClip;\n" \
    "out vec4 fragColor;\n"                                                       \
    "void bv_clip(float alpha) {\n"                                               \
    "  if (_UseClipRect > 0.5 && (v_local.x < _ClipRect.x || v_local.y < _ClipRect.y ||\n" \
    "      v_local.x >= _ClipRect.z || v_local.y >= _ClipRect.w)) discard;\n"      \
    "  if (_UseAlphaClip > 0.5 && alpha < 0.001) discard;\n"                      \
    "}\n"

const char* kUiDefault = BV_COMMON_VERTEX BV_FRAGMENT_HEAD
    "void main() {\n"
    "  vec4 c = texture(_MainTex, v_uv) * v_color * _Color;\n"
    "  bv_clip(c.a);\n"
    "  fragColor = c;\n"
    "}\n"
    "#endif\n";

const char* kSpritesDefault = "#pragma ztest on\n" BV_COMMON_VERTEX BV_FRAGMENT_HEAD
    "void main() {\n"
    "  vec4 c = texture(_MainTex, v_uv) * v_color * _Color;\n"
    "  if (c.a < 0.001) discard;\n"
    "  fragColor = c;\n"
    "}\n"
    "#endif\n";

const char* kUnlitTexture = "#pragma blend opaque\n#pragma ztest on\n#pragma zwrite on\n" BV_COMMON_VERTEX BV_FRAGMENT_HEAD
    "void main() {\n"
    "  fragColor = vec4((texture(_MainTex, v_uv) * v_color * _Color).rgb, 1.0);\n"
    "}\n"
    "#endif\n";

const char* kParticlesAdditive = "#pragma blend additive\n" BV_COMMON_VERTEX BV_FRAGMENT_HEAD
    "uniform vec4 _TintColor;\n"
    "void main() {\n"
    "  vec4 tint = _TintColor.a > 0.0 ? _TintColor * 2.0 : vec4(1.0);\n"
    "  vec4 c = texture(_MainTex, v_uv) * v_color * tint;\n"
    "  bv_clip(c.a);\n"
    "  fragColor = c;\n"
    "}\n"
    "#endif\n";

// Outline: transparent texels next to opaque ones (within _ShineWidth x 10 texels) take
// _LightColor. Samples outside the sprite's rectangle (_Rect, in texture coordinates) count as
// transparent so neighbours on a shared atlas page do not bleed in.
const char* kUiOutline = BV_COMMON_VERTEX BV_FRAGMENT_HEAD
    "uniform vec4 _LightColor; uniform float _ShineWidth; uniform vec4 _Rect;\n"
    "float alphaAt(vec2 uv) {\n"
    "  if (uv.x < _Rect.x || uv.y < _Rect.y || uv.x > _Rect.z || uv.y > _Rect.w) return 0.0;\n"
    "  return texture(_MainTex, uv).a;\n"
    "}\n"
    "void main() {\n"
    "  vec4 src = texture(_MainTex, v_uv) * v_color;\n"
    "  float width = max(_ShineWidth * 10.0, 0.0);\n"
    "  float edge = 0.0;\n"
    "  for (int i = 0; i < 16; ++i) {\n"
    "    float a = 6.2831853 * float(i) / 16.0;\n"
    "    edge = max(edge, alphaAt(v_uv + vec2(cos(a), sin(a)) * width * _MainTex_TexelSize.xy));\n"
    "  }\n"
    "  vec4 c = mix(vec4(_LightColor.rgb, _LightColor.a * edge), src, src.a);\n"
    "  bv_clip(c.a);\n"
    "  fragColor = c;\n"
    "}\n"
    "#endif\n";

// Outer glow: the average coverage around a texel within _SampleRange texels, scaled by
// _Factor, coloured _Color, under the picture.
const char* kUiOuterGlow = BV_COMMON_VERTEX BV_FRAGMENT_HEAD
    "uniform float _Factor; uniform float _SampleRange; uniform vec4 _Rect;\n"
    "float alphaAt(vec2 uv) {\n"
    "  if (uv.x < _Rect.x || uv.y < _Rect.y || uv.x > _Rect.z || uv.y > _Rect.w) return 0.0;\n"
    "  return texture(_MainTex, uv).a;\n"
    "}\n"
    "void main() {\n"
    "  vec4 src = texture(_MainTex, v_uv) * v_color;\n"
    "  float sum = 0.0;\n"
    "  for (int r = 1; r <= 3; ++r) {\n"
    "    for (int i = 0; i < 12; ++i) {\n"
    "      float a = 6.2831853 * (float(i) + 0.5 * float(r)) / 12.0;\n"
    "      vec2 o = vec2(cos(a), sin(a)) * _SampleRange * float(r) / 3.0 * _MainTex_TexelSize.xy;\n"
    "      sum += alphaAt(v_uv + o);\n"
    "    }\n"
    "  }\n"
    "  float glow = clamp(sum / 36.0 * _Factor, 0.0, 1.0);\n"
    "  vec4 c = mix(vec4(_Color.rgb, _Color.a * glow), src, src.a);\n"
    "  bv_clip(c.a);\n"
    "  fragColor = c;\n"
    "}\n"
    "#endif\n";

// UI drawn in shades of grey (disabled controls): the luminance of what UI/Default would draw.
const char* kUiGray = BV_COMMON_VERTEX BV_FRAGMENT_HEAD
    "void main() {\n"
    "  vec4 c = texture(_MainTex, v_uv) * v_color * _Color;\n"
    "  bv_clip(c.a);\n"
    "  float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));\n"
    "  fragColor = vec4(g, g, g, c.a);\n"
    "}\n"
    "#endif\n";

}  // namespace

const char* ShaderLibrary::BuiltinSource(const std::string& name) {
    if (name == "UI/Default") return kUiDefault;
    if (name == "Sprites/Default") return kSpritesDefault;
    if (name == "Unlit/Texture") return kUnlitTexture;
    if (name == "Mobile/Particles/Additive") return kParticlesAdditive;
    if (name == "UI/Outline") return kUiOutline;
    if (name == "UI/OuterGlow") return kUiOuterGlow;
    if (name == "UI/Gray") return kUiGray;
    return PostProcessSource(name);
}

}  // namespace bv
