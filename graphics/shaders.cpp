// The renderer's pixel shaders in GLSL, each written from its formula: the scaling
// filters (c0 = canvas size, taps point-sampled, f the fraction of the sample point past
// the (-0.5, -0.5) tap), the rule fade, the alpha masks and the image-switch cross-fade.
// Bodies use the gpu layer's header: tc[k], diffuse, c[n], s0, s1, result.
#include "graphics/shaders.h"

#include <string>

#include "graphics/d3d_results.h"
#include "graphics/device.h"

GpuPixelShader* g_pSharpShader;
GpuPixelShader* g_pLanczos1Shader;
GpuPixelShader* g_pQuadShader;
GpuPixelShader* g_pCubicShader;
GpuPixelShader* g_pLanczos2Shader;
GpuPixelShader* g_pMaskFadeShader;
GpuPixelShader* g_pAlphaMask1Shader;
GpuPixelShader* g_pAlphaMask1Shader4;
GpuPixelShader* g_pAlphaMask1Shader7;
GpuPixelShader* g_pStandShader;
GpuPixelShader* g_pStandShader4;
GpuPixelShader* g_pStandShader7;
GpuPixelShader* g_alphaMask1Shaders[12];
GpuPixelShader* g_standShaders[12];

namespace {

// 2 x 2 taps in the order TL, TR, BL, BR; the weight per axis steepens with the
// magnification c1.x.
const char* kSharp = R"(
void shaderMain() {
  vec2 f = fract(tc[0] * c[0].xy);
  vec2 w = clamp((f - 0.5) * c[1].x + 0.5, 0.0, 1.0);
  vec4 top = mix(texture(s0, tc[0]), texture(s0, tc[1]), w.x);
  vec4 bottom = mix(texture(s0, tc[2]), texture(s0, tc[3]), w.x);
  result = mix(top, bottom, w.y);
}
)";

// 2 x 2 taps weighted by the Lanczos kernel with a = 1, normalised.
const char* kLanczos1 = R"(
float lanczos1(float d) {
  float x = max(3.14159265 * d, 0.00392);
  float s = sin(x);
  return s * s / (x * x);
}
void shaderMain() {
  vec2 f = fract(tc[0] * c[0].xy);
  vec2 w0 = vec2(lanczos1(f.x), lanczos1(f.y));
  vec2 w1 = vec2(lanczos1(1.0 - f.x), lanczos1(1.0 - f.y));
  vec4 top = texture(s0, tc[0]) * w0.x + texture(s0, tc[1]) * w1.x;
  vec4 bottom = texture(s0, tc[2]) * w0.x + texture(s0, tc[3]) * w1.x;
  result = (top * w0.y + bottom * w1.y) / ((w0.x + w1.x) * (w0.y + w1.y));
}
)";

// 3 x 3 taps at -1.5, -0.5, +0.5; w = f^2 c2 + f c3 + c4 = (f^2 - f, 1 - f^2, f); the
// ninth tap (+0.5, +0.5) is the third set moved down by c1 = (0, 2 / H).
const char* kQuad = R"(
vec3 weights(float f) { return f * f * vec3(1.0, -1.0, 0.0) + f * vec3(-1.0, 0.0, 1.0) + vec3(0.0, 1.0, 0.0); }
void shaderMain() {
  vec2 f = fract(tc[4] * c[0].xy);
  vec3 wx = weights(f.x);
  vec3 wy = weights(f.y);
  vec2 down = vec2(0.0, c[1].y);
  vec4 r0 = texture(s0, tc[0]) * wx.x + texture(s0, tc[1]) * wx.y + texture(s0, tc[2]) * wx.z;
  vec4 r1 = texture(s0, tc[3]) * wx.x + texture(s0, tc[4]) * wx.y + texture(s0, tc[5]) * wx.z;
  vec4 r2 = texture(s0, tc[6]) * wx.x + texture(s0, tc[7]) * wx.y + texture(s0, tc[2] + down) * wx.z;
  result = r0 * wy.x + r1 * wy.y + r2 * wy.z;
}
)";

// 4 x 4 taps at -1.5 .. +1.5 from the upper two stored rows and the same moved down by
// c1; the outer rows take only the middle two columns, each for two weights.
const char* kFourByFour = R"(
vec4 rowsSum(vec4 wx, vec4 wy) {
  vec2 down = vec2(0.0, c[1].y);
  vec4 r0 = texture(s0, tc[1]) * (wx.x + wx.y) + texture(s0, tc[2]) * (wx.z + wx.w);
  vec4 r1 = texture(s0, tc[4]) * wx.x + texture(s0, tc[5]) * wx.y + texture(s0, tc[6]) * wx.z + texture(s0, tc[7]) * wx.w;
  vec4 r2 = texture(s0, tc[0] + down) * wx.x + texture(s0, tc[1] + down) * wx.y + texture(s0, tc[2] + down) * wx.z +
            texture(s0, tc[3] + down) * wx.w;
  vec4 r3 = texture(s0, tc[5] + down) * (wx.x + wx.y) + texture(s0, tc[6] + down) * (wx.z + wx.w);
  return r0 * wy.x + r1 * wy.y + r2 * wy.z + r3 * wy.w;
}
)";

// Cubic convolution with a = -1: w = f^3 c2 + f^2 c3 + f c4 + c5, not normalised.
const char* kCubicMain = R"(
vec4 weights(float f) {
  return f * f * f * vec4(-1.0, 1.0, -1.0, 1.0) + f * f * vec4(2.0, -2.0, 1.0, -1.0) + f * vec4(-1.0, 0.0, 1.0, 0.0) +
         vec4(0.0, 1.0, 0.0, 0.0);
}
void shaderMain() {
  vec2 f = fract(tc[5] * c[0].xy);
  result = rowsSum(weights(f.x), weights(f.y));
}
)";

// Lanczos with a = 2 over the distances f + 1, f, 1 - f, 2 - f, normalised.
const char* kLanczos2Main = R"(
float lanczos2(float d) {
  float x = max(3.14159265 * d, 0.00392);
  return sin(x) * sin(x * 0.5) / (x * x * 0.5);
}
vec4 weights(float f) { return vec4(lanczos2(f + 1.0), lanczos2(f), lanczos2(1.0 - f), lanczos2(2.0 - f)); }
void shaderMain() {
  vec2 f = fract(tc[5] * c[0].xy);
  vec4 wx = weights(f.x);
  vec4 wy = weights(f.y);
  result = rowsSum(wx, wy) / (dot(wx, vec4(1.0)) * dot(wy, vec4(1.0)));
}
)";

// The new stage (s0, set 0) with alpha (p - 255 x rule red) / V: c1.x = p / 255,
// c0.x = 255 / V.
const char* kMaskFade = R"(
void shaderMain() {
  vec4 mask = texture(s1, tc[1]);
  vec4 stage = texture(s0, tc[0]);
  stage.w = (c[1].x - mask.x) * c[0].x;
  result = stage;
}
)";

// Image I (s0, set 0), mask M (s1, set 1), vertex colour: k = min(c1.x - c0.x M.r, 1);
// slot 4 multiplies the colour by c2, slot 7 adds c2.
std::string alphaMask(const char* colour) {
  return std::string(R"(
void shaderMain() {
  vec4 image = texture(s0, tc[0]);
  vec4 mask = texture(s1, tc[1]);
  float k = min(c[1].x - c[0].x * mask.x, 1.0);
  vec3 rgb = image.rgb * diffuse.rgb;
)") + colour + R"(
  result = vec4(rgb, image.a * diffuse.a * k);
}
)";
}

// Cross-fade of the image switch: A (s0) to B (s1) by t = c0.x, then the vertex colour;
// slot 4 multiplies by c1, slot 7 adds c1.
std::string stand(const char* colour) {
  return std::string(R"(
void shaderMain() {
  vec4 a = texture(s0, tc[0]);
  vec4 b = texture(s1, tc[0]);
  float t = c[0].x;
  vec4 r;
  if (a == b) {
    r = a;
  } else if (a.a == 0.0) {
    r = b.a == 0.0 ? vec4(0.0) : vec4(b.rgb, t * b.a);
  } else if (b.a == 0.0) {
    r = vec4(a.rgb, (1.0 - t) * a.a);
  } else if (a.a > 0.996 && b.a > 0.996) {
    r = vec4(a.rgb + (b.rgb - a.rgb) * t * b.a, 1.0);
  } else {
    float a1 = (1.0 - t) * a.a;
    float a2 = t * b.a;
    float alpha = a1 * (1.0 - a2) + a2;
    r = vec4(a.rgb + (b.rgb - a.rgb) * a2 / alpha, (1.0 - t) * a.a + t * b.a);
  }
  r *= diffuse;
)") + colour + R"(
  result = r;
}
)";
}

struct ShaderEntry {
  int resource;
  const char* name;
  GpuPixelShader** global;
  int minVersion;
};

// Creation order: 102..105, 107..113, then 106 with shader model 3.
const ShaderEntry kShaders[] = {
    {kShaderSharp, "g_pSharpShader", &g_pSharpShader, 2},
    {kShaderLanczos1, "g_pLanczos1Shader", &g_pLanczos1Shader, 2},
    {kShaderQuad, "g_pQuadShader", &g_pQuadShader, 2},
    {kShaderCubic, "g_pCubicShader", &g_pCubicShader, 2},
    {kShaderMaskFade, "g_pMaskFadeShader", &g_pMaskFadeShader, 2},
    {kShaderAlphaMask1, "g_pAlphaMask1Shader", &g_pAlphaMask1Shader, 2},
    {kShaderAlphaMask1_4, "g_pAlphaMask1Shader4", &g_pAlphaMask1Shader4, 2},
    {kShaderAlphaMask1_7, "g_pAlphaMask1Shader7", &g_pAlphaMask1Shader7, 2},
    {kShaderStand, "g_pStandShader", &g_pStandShader, 2},
    {kShaderStand4, "g_pStandShader4", &g_pStandShader4, 2},
    {kShaderStand7, "g_pStandShader7", &g_pStandShader7, 2},
    {kShaderLanczos2, "g_pLanczos2Shader", &g_pLanczos2Shader, 3},
};

}  // namespace

const char* shaderSource(int resource) {
  static const std::string sources[] = {
      kSharp,
      kLanczos1,
      kQuad,
      std::string(kFourByFour) + kCubicMain,
      std::string(kFourByFour) + kLanczos2Main,
      kMaskFade,
      alphaMask(""),
      alphaMask("  rgb *= c[2].rgb;"),
      alphaMask("  rgb += c[2].rgb;"),
      stand(""),
      stand("  r.rgb *= c[1].rgb;"),
      stand("  r.rgb += c[1].rgb;"),
  };
  if (resource < kShaderSharp || resource > kShaderStand7) return nullptr;
  return sources[resource - kShaderSharp].c_str();
}

void clearShaderSets() {
  for (int i = 0; i < 12; ++i) g_alphaMask1Shaders[i] = g_standShaders[i] = nullptr;
}

int createPixelShaders() {
  for (const ShaderEntry& e : kShaders) {
    if (g_pixelShaderVersion < e.minVersion) continue;
    GpuResult r = gpuCreatePixelShader(g_pDevice, shaderSource(e.resource), e.global);
    if (r != kGpuOk) {
      reportDeviceError((std::string("CreatePixelShader ") + e.name + " ").c_str(), r);
      return 0;
    }
  }
  g_alphaMask1Shaders[0] = g_pAlphaMask1Shader;
  g_alphaMask1Shaders[4] = g_pAlphaMask1Shader4;
  g_alphaMask1Shaders[7] = g_pAlphaMask1Shader7;
  g_standShaders[0] = g_pStandShader;
  g_standShaders[4] = g_pStandShader4;
  g_standShaders[7] = g_pStandShader7;
  return 1;
}

void releasePixelShaders() {
  GpuPixelShader** order[] = {&g_pSharpShader,      &g_pLanczos1Shader,    &g_pQuadShader,         &g_pCubicShader,
                              &g_pLanczos2Shader,   &g_pMaskFadeShader,    &g_pAlphaMask1Shader,   &g_pAlphaMask1Shader4,
                              &g_pAlphaMask1Shader7, &g_pStandShader,      &g_pStandShader4,       &g_pStandShader7};
  for (GpuPixelShader** s : order) {
    gpuReleasePixelShader(*s);
    *s = nullptr;
  }
  clearShaderSets();
}
