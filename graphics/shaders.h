// The twelve pixel shaders of the renderer, written in GLSL from their formulas, and
// the shader sets the sprite blit indexes by colour operation.
#pragma once
#include "platform/gpu.h"

enum ShaderResource {
  kShaderSharp = 102,
  kShaderLanczos1 = 103,
  kShaderQuad = 104,
  kShaderCubic = 105,
  kShaderLanczos2 = 106,
  kShaderMaskFade = 107,
  kShaderAlphaMask1 = 108,
  kShaderAlphaMask1_4 = 109,
  kShaderAlphaMask1_7 = 110,
  kShaderStand = 111,
  kShaderStand4 = 112,
  kShaderStand7 = 113,
};

// GLSL body of a shader resource, null for an unknown id.
const char* shaderSource(int resource);

extern GpuPixelShader* g_pSharpShader;
extern GpuPixelShader* g_pLanczos1Shader;
extern GpuPixelShader* g_pQuadShader;
extern GpuPixelShader* g_pCubicShader;
extern GpuPixelShader* g_pLanczos2Shader;
extern GpuPixelShader* g_pMaskFadeShader;
extern GpuPixelShader* g_pAlphaMask1Shader;
extern GpuPixelShader* g_pAlphaMask1Shader4;
extern GpuPixelShader* g_pAlphaMask1Shader7;
extern GpuPixelShader* g_pStandShader;
extern GpuPixelShader* g_pStandShader4;
extern GpuPixelShader* g_pStandShader7;
// Twelve slots indexed by a sprite's colour operation; only 0, 4 and 7 are filled.
extern GpuPixelShader* g_alphaMask1Shaders[12];
extern GpuPixelShader* g_standShaders[12];

// Creates the shaders for g_pixelShaderVersion (102..105 and 107..113 from 2, 106 from
// 3); 1, or 0 after reporting "CreatePixelShader <name> <result>".
int createPixelShaders();
void releasePixelShaders();
void clearShaderSets();
