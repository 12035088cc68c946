// GLSL programs of the gpu layer: one vertex shader for both vertex conventions, the
// fixed-function texture stages as one program driven by uniforms, and the header that
// pixel shader bodies are written against.
#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/gl_driver.h"

namespace {

// Pre-transformed: ndc = (pos + 0.5) / size * 2 - 1 with no flip, the -0.5 texel
// convention with the top row at row 0. Transformed: row-vector v x W x V x P, then the
// half-pixel shift and the flip of Direct3D's upward clip-space y into the framebuffer.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec2 aTc0;
layout(location = 3) in vec2 aTc1;
layout(location = 4) in vec2 aTc2;
layout(location = 5) in vec2 aTc3;
layout(location = 6) in vec2 aTc4;
layout(location = 7) in vec2 aTc5;
layout(location = 8) in vec2 aTc6;
layout(location = 9) in vec2 aTc7;
uniform int uPreTransformed;
uniform vec2 uTargetSize;
uniform mat4 uWvp;
out vec4 diffuse;
out vec2 tc[8];
void main() {
  if (uPreTransformed != 0) {
    float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;
    vec2 ndc = (aPos.xy + 0.5) / uTargetSize * 2.0 - 1.0;
    gl_Position = vec4(ndc, aPos.z * 2.0 - 1.0, 1.0) * w;
  } else {
    vec4 d = uWvp * vec4(aPos.xyz, 1.0);
    gl_Position = vec4(d.x + d.w / uTargetSize.x, -d.y + d.w / uTargetSize.y, 2.0 * d.z - d.w, d.w);
  }
  diffuse = aDiffuse;
  tc[0] = aTc0; tc[1] = aTc1; tc[2] = aTc2; tc[3] = aTc3;
  tc[4] = aTc4; tc[5] = aTc5; tc[6] = aTc6; tc[7] = aTc7;
}
)";

// Texture stages: operations and arguments by their Direct3D numbers, each stage's
// result clamped to 0..1; a stage whose colour operation is DISABLE ends the chain.
const char* kFixedFragment = R"(#version 330 core
in vec4 diffuse;
in vec2 tc[8];
uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform sampler2D uTex2;
uniform ivec4 uColor[3];  // op, arg1, arg2, coordinate set
uniform ivec4 uAlpha[3];  // op, arg1, arg2, texture bound
uniform vec4 uFactor;
out vec4 fragColor;

vec2 coord(int i) {
  switch (i) {
    case 1: return tc[1];
    case 2: return tc[2];
    case 3: return tc[3];
    case 4: return tc[4];
    case 5: return tc[5];
    case 6: return tc[6];
    case 7: return tc[7];
  }
  return tc[0];
}

vec4 fetch(int stage) {
  if (uAlpha[stage].w == 0) return vec4(0.0, 0.0, 0.0, 1.0);
  vec2 p = coord(uColor[stage].w);
  if (stage == 0) return texture(uTex0, p);
  if (stage == 1) return texture(uTex1, p);
  return texture(uTex2, p);
}

vec4 arg(int a, vec4 cur, vec4 tex) {
  int s = a & 15;
  vec4 v = s == 0 ? diffuse : s == 1 ? cur : s == 2 ? tex : s == 3 ? uFactor : vec4(0.0);
  if ((a & 0x20) != 0) v = vec4(v.a);
  if ((a & 0x10) != 0) v = 1.0 - v;
  return v;
}

vec4 op(int o, vec4 a1, vec4 a2, vec4 cur, vec4 tex) {
  switch (o) {
    case 2: return a1;
    case 3: return a2;
    case 4: return a1 * a2;
    case 5: return 2.0 * a1 * a2;
    case 6: return 4.0 * a1 * a2;
    case 7: return a1 + a2;
    case 8: return a1 + a2 - 0.5;
    case 9: return 2.0 * (a1 + a2 - 0.5);
    case 10: return a1 - a2;
    case 11: return a1 + a2 - a1 * a2;
    case 12: return mix(a2, a1, diffuse.a);
    case 13: return mix(a2, a1, tex.a);
    case 14: return mix(a2, a1, uFactor.a);
    case 15: return a1 + a2 * (1.0 - tex.a);
    case 16: return mix(a2, a1, cur.a);
  }
  return a1;
}

void main() {
  vec4 cur = diffuse;
  for (int i = 0; i < 3; ++i) {
    if (uColor[i].x <= 1) break;
    vec4 tex = fetch(i);
    vec3 c = clamp(op(uColor[i].x, arg(uColor[i].y, cur, tex), arg(uColor[i].z, cur, tex), cur, tex).rgb, 0.0, 1.0);
    float a = cur.a;
    if (uAlpha[i].x > 1)
      a = clamp(op(uAlpha[i].x, arg(uAlpha[i].y, cur, tex), arg(uAlpha[i].z, cur, tex), cur, tex).a, 0.0, 1.0);
    cur = vec4(c, a);
  }
  fragColor = cur;
}
)";

// Pixel shader bodies are appended after this text, so the #version line stays first. A body must
// define shaderMain and write result, which main clamps to 0..1. The samplers s0 and s1 are bound
// to units 0 and 1 by link. The c array is filled from the device's constants by
// glSetDrawUniforms.
const char* kPixelShaderHeader = R"(#version 330 core
in vec4 diffuse;
in vec2 tc[8];
uniform vec4 c[32];
uniform sampler2D s0;
uniform sampler2D s1;
out vec4 fragColor;
vec4 result = vec4(0.0);
void shaderMain();
void main() {
  shaderMain();
  fragColor = clamp(result, 0.0, 1.0);
}
)";

// Returns the shader name, or 0 after printing the info log (cut to 2048 bytes) and deleting the
// shader. The caller owns a shader that is returned.
GLuint compile(GLenum kind, const std::string& source) {
  GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    fprintf(stderr, "gpu: shader compile failed:\n%s\n", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Compiles the fragment text and links it with the shared vertex shader vs. Afterwards vs is only
// detached, since every program is built from it. fs is deleted at once: GL keeps it alive while
// it is attached, so it goes with the program. Returns 0 if the compile or the link fails.
GLuint link(GLuint vs, const std::string& fragment) {
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
  if (!fs) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDetachShader(p, vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    fprintf(stderr, "gpu: program link failed:\n%s\n", log);
    glDeleteProgram(p);
    return 0;
  }
  // Sampler units can only be set on the bound program, so the caller's current program is saved
  // here and bound again afterwards. Uniform samplers default to unit 0, which is why uTex1, uTex2
  // and s1 need setting.
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  glUseProgram(p);
  // Stage programs use uTex0..2 and pixel shader programs use s0/s1, so each program finds only
  // its own names. A location of -1 for an absent name is skipped.
  const char* samplers[] = {"uTex0", "uTex1", "uTex2", "s0", "s1"};
  const int units[] = {0, 1, 2, 0, 1};
  for (int i = 0; i < 5; ++i) {
    GLint at = glGetUniformLocation(p, samplers[i]);
    if (at >= 0) glUniform1i(at, units[i]);
  }
  glUseProgram((GLuint)current);
  return p;
}

// Row-major a x b (row-vector convention).
void multiply(float* out, const float* a, const float* b) {
  // Element (r, c) is at r*4+c. out must not alias a or b, because it is written while their rows
  // are still being read; when a is the identity, out equals b.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[r * 4 + k] * b[k * 4 + c];
      out[r * 4 + c] = s;
    }
}

// Uniform locations per program, looked up once, and the values last given to the
// program (a program keeps its uniforms, so an unchanged value is not sent again).
struct Locations {
  // A location is -1 when the program lacks the name, for example c in the fixed program or uColor
  // in a stage program. glSetDrawUniforms checks color for exactly this.
  GLint preTransformed, targetSize, wvp, constants, color, alpha, factor;
  bool known = false;  // the values below were sent
  GLint sentPreTransformed = -1;
  float sentTargetSize[2] = {};
  float sentWorld[16] = {}, sentView[16] = {}, sentProjection[16] = {};
  float sentConstants[32][4] = {};
  // The same layout glStageKey writes: four ints per stage, kGlStageCount stages.
  GLint sentColor[kGlStageCount * 4] = {}, sentAlpha[kGlStageCount * 4] = {};
  // Kept as the packed ARGB render state, so a change is found by one integer compare before any
  // conversion.
  uint32_t sentFactor = 0;
};
// Keyed by program name. An entry must be erased when its program is deleted, or a later program
// given the same name would inherit stale locations and sent values.
std::unordered_map<GLuint, Locations> g_locations;

// The first call for a program queries all seven locations; later calls return the cached entry.
// The reference stays valid across rehashing, until this key is erased.
Locations& locationsOf(GLuint p) {
  auto it = g_locations.find(p);
  if (it != g_locations.end()) return it->second;
  Locations l;
  l.preTransformed = glGetUniformLocation(p, "uPreTransformed");
  l.targetSize = glGetUniformLocation(p, "uTargetSize");
  l.wvp = glGetUniformLocation(p, "uWvp");
  l.constants = glGetUniformLocation(p, "c");
  l.color = glGetUniformLocation(p, "uColor");
  l.alpha = glGetUniformLocation(p, "uAlpha");
  l.factor = glGetUniformLocation(p, "uFactor");
  return g_locations.emplace(p, l).first->second;
}

// Copies value into sent; true when it differs (or nothing was sent yet).
template <class T, size_t N>
bool differs(bool known, T (&sent)[N], const T* value) {
  // Compares the whole array (sizeof sent, all N elements), so value must point at N elements.
  // With known false it always copies and returns true, so a program's first draw sends
  // everything.
  if (known && std::memcmp(sent, value, sizeof sent) == 0) return false;
  std::memcpy(sent, value, sizeof sent);
  return true;
}

// Example: 0x80FF0000 gives (1, 0, 0, 128/255 ≈ 0.502). Alpha comes from the top byte and red,
// green and blue follow it.
void colorToVec4(uint32_t argb, float* out) {
  out[0] = (float)(argb >> 16 & 0xFF) / 255.0f;
  out[1] = (float)(argb >> 8 & 0xFF) / 255.0f;
  out[2] = (float)(argb & 0xFF) / 255.0f;
  out[3] = (float)(argb >> 24) / 255.0f;
}

}  // namespace

// Compiled once and shared by every program that link builds. Returns 0 on failure.
uint32_t glCompileVertexShader() { return compile(GL_VERTEX_SHADER, kVertexShader); }

// The general program: each draw sends the stage states to it as the uColor/uAlpha uniforms.
uint32_t glBuildFixedProgram(uint32_t vertexShader) { return link(vertexShader, kFixedFragment); }

// Packs the first kGlStageCount stages in the layout of uColor/uAlpha. The coordinate index is
// masked to 0..7 because coord() picks one of tc[0..7]. Alpha's fourth value records whether a
// texture is bound, so fetch gives opaque black for an empty stage.
void glStageKey(const GpuDevice* d, int32_t* color, int32_t* alpha) {
  for (int s = 0; s < kGlStageCount; ++s) {
    color[s * 4 + 0] = (int32_t)d->stageStates[s][kGpuTssColorOp];
    color[s * 4 + 1] = (int32_t)d->stageStates[s][kGpuTssColorArg1];
    color[s * 4 + 2] = (int32_t)d->stageStates[s][kGpuTssColorArg2];
    color[s * 4 + 3] = (int32_t)(d->stageStates[s][kGpuTssTexCoordIndex] & 7);
    alpha[s * 4 + 0] = (int32_t)d->stageStates[s][kGpuTssAlphaOp];
    alpha[s * 4 + 1] = (int32_t)d->stageStates[s][kGpuTssAlphaArg1];
    alpha[s * 4 + 2] = (int32_t)d->stageStates[s][kGpuTssAlphaArg2];
    alpha[s * 4 + 3] = d->textures[s] ? 1 : 0;
  }
}

// Specialises the fixed fragment by replacing both uniform declarations with const arrays holding
// key. key holds the color ints followed by the alpha ints, kGlStageCount*4 each, as glStageKey
// writes them. Returns 0 if a declaration is not found or the build fails. Because uColor no
// longer exists as a uniform, such a program reports location -1 for it.
uint32_t glBuildStageProgram(uint32_t vertexShader, const int32_t* key) {
  auto constants = [key](const char* name, int first) {
    // Example: a key starting 4,2,1,0 gives "const ivec4 uColor[3] = ivec4[3](ivec4(4, 2, 1, 0),
    // ...);". The array size [3] is literal, so the constructor only matches while kGlStageCount
    // is 3.
    std::string text = std::string("const ivec4 ") + name + "[3] = ivec4[3](";
    for (int s = 0; s < kGlStageCount; ++s) {
      const int32_t* v = key + first + s * 4;
      text += (s ? ", ivec4(" : "ivec4(") + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " +
              std::to_string(v[2]) + ", " + std::to_string(v[3]) + ")";
    }
    return text + ");";
  };
  std::string source = kFixedFragment;
  const char* uniforms[2] = {"uniform ivec4 uColor[3];", "uniform ivec4 uAlpha[3];"};
  const std::string values[2] = {constants("uColor", 0), constants("uAlpha", kGlStageCount * 4)};
  for (int i = 0; i < 2; ++i) {
    // An exact text match, spacing included, against kFixedFragment's declaration lines.
    const size_t at = source.find(uniforms[i]);
    if (at == std::string::npos) return 0;
    source.replace(at, std::strlen(uniforms[i]), values[i]);
  }
  return link(vertexShader, source);
}

// The header goes first so its #version line leads the source.
uint32_t glBuildPixelShaderProgram(uint32_t vertexShader, const char* body) {
  return link(vertexShader, std::string(kPixelShaderHeader) + body);
}

// The cached entry is erased first so that a program name GL reuses later starts with fresh
// locations and nothing marked as sent.
void glDeleteProgramAndLocations(uint32_t program) {
  g_locations.erase(program);
  glDeleteProgram(program);
}

// glUniform calls act on the bound program, so program must be current before this is called. Only
// values that differ from those last sent to this program are sent. known is read before it is
// set, so the first call sends everything.
void glSetDrawUniforms(GpuDevice* d, uint32_t program, bool preTransformed, bool fixedFunction) {
  Locations& at = locationsOf(program);
  const bool known = at.known;
  at.known = true;
  GpuTexture* target = d->renderTarget->texture;
  if (!known || at.sentPreTransformed != (preTransformed ? 1 : 0)) {
    at.sentPreTransformed = preTransformed ? 1 : 0;
    glUniform1i(at.preTransformed, at.sentPreTransformed);
  }
  // The target size serves both the pre-transformed NDC formula and the half-pixel shift of
  // transformed vertices.
  const float size[2] = {(float)target->width, (float)target->height};
  if (differs(known, at.sentTargetSize, size)) glUniform2f(at.targetSize, size[0], size[1]);
  if (!preTransformed) {
    // Each differs call runs before the || so that all three saved matrices are updated, even
    // after the first one has already reported a change.
    bool moved = differs(known, at.sentWorld, d->world);
    moved = differs(known, at.sentView, d->view) || moved;
    moved = differs(known, at.sentProjection, d->projection) || moved;
    if (moved) {
      float wv[16], wvp[16];
      // World x view x projection, in the row-vector order of the vertex shader.
      multiply(wv, d->world, d->view);
      multiply(wvp, wv, d->projection);
      // Row-major data read as a column-major mat4 is the transpose, so uWvp * v is v x M.
      glUniformMatrix4fv(at.wvp, 1, GL_FALSE, wvp);
    }
  }
  // Pixel shader programs have no stage or factor uniforms. If any of the 32 constants changed,
  // all 32 are sent.
  if (!fixedFunction) {
    if (differs(known, at.sentConstants, d->constants)) glUniform4fv(at.constants, 32, &d->constants[0][0]);
    return;
  }
  if (at.color >= 0) {  // the stage programs have the stage states built in
    GLint color[kGlStageCount * 4], alpha[kGlStageCount * 4];
    glStageKey(d, color, alpha);
    if (differs(known, at.sentColor, color)) glUniform4iv(at.color, kGlStageCount, color);
    if (differs(known, at.sentAlpha, alpha)) glUniform4iv(at.alpha, kGlStageCount, alpha);
  }
  // Converted only when the packed value changes. Example: the initial 0xFFFFFFFF becomes opaque
  // white.
  const uint32_t factorColor = d->renderStates[kGpuRsTextureFactor];
  if (!known || at.sentFactor != factorColor) {
    at.sentFactor = factorColor;
    float factor[4];
    colorToVec4(factorColor, factor);
    glUniform4fv(at.factor, 1, factor);
  }
}
