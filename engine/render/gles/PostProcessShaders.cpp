// Shaders of the post-processing passes. Each draws a full-picture quad given in clip space
// (the blit's matrix is the identity); _MainTex is the blit's source.
#include <string>

#include "engine/render/gles/ShaderLibrary.h"

namespace bv {

namespace {

#define BV_POST_VERTEX                                                     \
    "#ifdef VERTEX\n"                                                      \
    "in vec3 a_position; in vec4 a_color; in vec2 a_uv0; in vec2 a_uv1;\n" \
    "uniform mat4 bv_MatrixMVP;\n"                                         \
    "out vec2 v_uv;\n"                                                     \
    "void main() { gl_Position = bv_MatrixMVP * vec4(a_position, 1.0); v_uv = a_uv0; }\n" \
    "#endif\n"

#define BV_POST_FRAGMENT_HEAD                                               \
    "#ifdef FRAGMENT\n"                                                     \
    "in vec2 v_uv;\n"                                                       \
    "uniform sampler2D _MainTex; uniform vec4 _MainTex_TexelSize;\n"        \
    "out vec4 fragColor;\n"

const char* kBlitCopy = "#pragma blend opaque\n" BV_POST_VERTEX BV_POST_FRAGMENT_HEAD
    "void main() { fragColor = texture(_MainTex, v_uv); }\n"
    "#endif\n";

// Four passes: 0 keeps what lies above the threshold while shrinking (four bilinear taps cover
// the 4 x 4 source texels of a quarter-size target), 1 and 2 blur on the way down and back up
// (dual filtering, _Spread in source texels), 3 adds the blurred picture (_BloomTex) times
// _BloomIntensity to the source.
const char* kBloom = "#pragma blend opaque\n#ifndef BV_PASS\n#define BV_PASS 0\n#endif\n" BV_POST_VERTEX BV_POST_FRAGMENT_HEAD
    "uniform float _Spread; uniform vec4 _ThresholdParams; uniform float _BloomIntensity;\n"
    "uniform sampler2D _BloomTex;\n"
    "vec4 tap(vec2 o) { return texture(_MainTex, v_uv + o * _MainTex_TexelSize.xy); }\n"
    "void main() {\n"
    "#if BV_PASS == 0\n"
    "  vec4 c = (tap(vec2(-1.0, -1.0)) + tap(vec2(1.0, -1.0)) + tap(vec2(-1.0, 1.0)) + tap(vec2(1.0, 1.0))) * 0.25;\n"
    "  fragColor = vec4(max(c.rgb * _ThresholdParams.x + _ThresholdParams.y, vec3(0.0)), 1.0);\n"
    "#elif BV_PASS == 1\n"
    "  float s = max(_Spread, 0.0) * 0.5 + 0.5;\n"
    "  vec4 c = tap(vec2(0.0)) * 4.0 + tap(vec2(-s, -s)) + tap(vec2(s, -s)) + tap(vec2(-s, s)) + tap(vec2(s, s));\n"
    "  fragColor = vec4(c.rgb / 8.0, 1.0);\n"
    "#elif BV_PASS == 2\n"
    "  float s = max(_Spread, 0.0) * 0.5 + 0.5;\n"
    "  vec4 c = tap(vec2(-2.0 * s, 0.0)) + tap(vec2(2.0 * s, 0.0)) + tap(vec2(0.0, -2.0 * s)) + tap(vec2(0.0, 2.0 * s));\n"
    "  c += (tap(vec2(-s, -s)) + tap(vec2(s, -s)) + tap(vec2(-s, s)) + tap(vec2(s, s))) * 2.0;\n"
    "  fragColor = vec4(c.rgb / 12.0, 1.0);\n"
    "#else\n"
    "  vec4 src = texture(_MainTex, v_uv);\n"
    "  vec3 bloom = texture(_BloomTex, v_uv).rgb;\n"
    "  fragColor = vec4(src.rgb + bloom * _BloomIntensity, src.a);\n"
    "#endif\n"
    "}\n"
    "#endif\n";

// A separable Gaussian: nine taps along _BlurDirection (a step in texture coordinates), weights
// of a Gaussian whose sigma is two steps.
const char* kBlur = "#pragma blend opaque\n" BV_POST_VERTEX BV_POST_FRAGMENT_HEAD
    "uniform vec4 _BlurDirection;\n"
    "void main() {\n"
    "  float w[5] = float[](0.2270270, 0.1945946, 0.1216216, 0.0540541, 0.0162162);\n"
    "  vec4 c = texture(_MainTex, v_uv) * w[0];\n"
    "  for (int i = 1; i < 5; ++i) {\n"
    "    vec2 o = _BlurDirection.xy * float(i);\n"
    "    c += (texture(_MainTex, v_uv + o) + texture(_MainTex, v_uv - o)) * w[i];\n"
    "  }\n"
    "  fragColor = c;\n"
    "}\n"
    "#endif\n";

}  // namespace

const char* ShaderLibrary::PostProcessSource(const std::string& name) {
    if (name == "Hidden/BlitCopy") return kBlitCopy;
    if (name == "Hidden/Bloom") return kBloom;
    if (name == "Hidden/Blur") return kBlur;
    return nullptr;
}

}  // namespace bv
