// The overlay's renderer (ImGui's OpenGL 3 back end) links its program through the
// program cache: its loader's table of GL entry points is patched after each set-up so
// that shader compiles wait for the link, which then loads the cached binary when there
// is one. On a warm cache the first frame then needs no GLSL compiler at all.
#include <backends/imgui_impl_opengl3_loader.h>

#include <unordered_set>

#include "platform/gl_program_cache.h"
#include "platform/overlay_internal.h"

namespace {

PFNGLGETSHADERIVPROC g_shaderInfo = nullptr;  // the loader's own
std::unordered_set<GLuint> g_deferred;  // shaders whose compile waits for the link

void APIENTRY deferCompile(GLuint shader) { g_deferred.insert(shader); }

// A deferred shader reads as compiled: the link compiles it when no binary is cached, and
// a failure then shows as a failed link.
void APIENTRY shaderInfo(GLuint shader, GLenum name, GLint* value) {
  if (name == GL_COMPILE_STATUS && g_deferred.count(shader)) {
    *value = GL_TRUE;
    return;
  }
  g_shaderInfo(shader, name, value);
}

void APIENTRY linkCached(GLuint program) {
  glLinkProgramCached(program);
  g_deferred.clear();
}

}  // namespace

void overlayUseProgramCache() {
  if (!imgl3wProcs.gl.CompileShader || !imgl3wProcs.gl.GetShaderiv || !imgl3wProcs.gl.LinkProgram) return;
  if (imgl3wProcs.gl.GetShaderiv != shaderInfo) g_shaderInfo = imgl3wProcs.gl.GetShaderiv;
  imgl3wProcs.gl.CompileShader = deferCompile;
  imgl3wProcs.gl.GetShaderiv = shaderInfo;
  imgl3wProcs.gl.LinkProgram = linkCached;
}
