// The recording side of the gpu layer. With the fake driver selected, adapter objects
// and devices are made with no window and no GL: textures keep their CPU copies, render
// targets are CPU pixels that clears and copies fill (no draw rasterises), and every
// call is logged. The log also works with the GL driver.
//
// Log lines (one per call, numbers in decimal unless told):
//   "SetRenderTarget 0 <surface>"       surface names: "backbuffer", "texture#<id>", "null"
//   "Clear <flags> <AARRGGBB hex> <z>"  (rect: "Clear <flags> <hex> <z> [l,t,r,b]")
//   "SetRenderState <state> <value>"    state names as in Direct3D without the prefix,
//   "SetTextureStageState <stage> <state> <value>", "SetSamplerState <sampler> <state> <value>"
//   "SetTexture <stage> <texture>", "SetFVF <hex>", "SetPixelShader <id|null>",
//   "SetPixelShaderConstantF <reg> <count>", "SetTransform <which>",
//   "DrawPrimitiveUP <type> <count>", "StretchRect <src> [l,t,r,b] <dst> [l,t,r,b] <filter>",
//   "CreateTexture <w> <h> <levels> <usage> <format> <pool> -> texture#<id>",
//   "Release texture#<id>", "Reset <w> <h>", "Present", "BeginScene", "EndScene",
//   "CreatePixelShader -> shader#<id>", "CreateDevice <type> <flags hex>".
#pragma once
#include <string>
#include <vector>

#include "platform/gpu.h"

// Selects the fake driver for the adapter objects made from now on (false: GL).
void gpuUseFakeDriver(bool fake);
bool gpuFakeDriverInUse();

// Logging: starts an empty log; every later gpu call appends a line.
void gpuStartRecording();
void gpuStopRecording();
const std::vector<std::string>& gpuRecordedCalls();
// The vertices of the last DrawPrimitiveUP calls, as floats (one vector per draw).
const std::vector<std::vector<float>>& gpuRecordedVertices();
// Lines of the log that start with `prefix`.
std::vector<std::string> gpuRecordedCallsStartingWith(const std::string& prefix);

// Name of a surface or texture as the log writes it.
std::string gpuSurfaceName(const GpuSurface* surface);
std::string gpuTextureName(const GpuTexture* texture);
