// Pieces of the GL driver of the gpu layer (platform/ only).
#pragma once
#include <cstdint>

#include "platform/gpu_internal.h"

// Texture stages the fixed-function program computes.
constexpr int kGlStageCount = 3;

GpuResult glCreateSystem(GpuSystem* system);
void glReleaseSystem(GpuSystem* system);

// Programs: the vertex shader every program shares (compiled once per device), the one
// fixed-function stage program, and pixel shader programs made from a GLSL body with the
// common header. 0 on failure (the log goes to stderr).
uint32_t glCompileVertexShader();
uint32_t glBuildFixedProgram(uint32_t vertexShader);
// The stage states the fixed-function program reads, per stage: colour operation, its two
// arguments and the coordinate set; alpha operation, its two arguments and whether a
// texture is bound.
void glStageKey(const GpuDevice* device, int32_t* color, int32_t* alpha);
// The fixed-function program with the stage states of key (glStageKey's two arrays, one
// after the other) as constants: the same arithmetic, with the operations that are not
// used and the samplers and coordinates not read left out by the compiler.
uint32_t glBuildStageProgram(uint32_t vertexShader, const int32_t* key);
uint32_t glBuildPixelShaderProgram(uint32_t vertexShader, const char* body);
void glDeleteProgramAndLocations(uint32_t program);
// Uploads the uniforms of a draw: target size, transform, and the stage states or the
// shader constants, for the program in use.
void glSetDrawUniforms(GpuDevice* device, uint32_t program, bool preTransformed, bool fixedFunction);
// Counts a frame shown in the window; ends the process after the frame that
// ENGINE_EXIT_AFTER_FRAMES names (test-only, for timing start-up).
void glCountPresentedFrame();
// Test-only: with ENGINE_TEST_WINDOW_SHOT=path every frame shown in the window is written
// there as a binary PPM (what the window shows, overlay included), before the swap.
void glWriteWindowShot(int width, int height);
// A draw that fills one rectangle of the target with one colour (a plain quad sampling a
// target known to hold one colour): true with the rectangle and the colour to clear it
// with, so that the draw needs no program.
bool glUniformFill(const GpuDevice* device, GpuPrimitive type, uint32_t vertexCount, const void* vertices, uint32_t stride,
                   GpuRect* rect, uint32_t* color);
// Paints the window outside the present's destination rectangle (top-down window
// coordinates) with the device's wallpaper, or black; the window is w x h. Black is one
// clear of the whole window, destination included: true then.
bool glPaintBorder(GpuDevice* device, const GpuRect& dest, int w, int h);
void glReleaseWallpaper(GpuDevice* device);
