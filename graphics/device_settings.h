// Settings the device reads (loaded from and saved to the settings file; each global's
// initial value is the setting's default). Device creation may correct the renderer's
// own ones (VSyncWait, ColorMode, ColorBlend, TextureMax, PixelShader, Interpolation).
#pragma once
#include <cstdint>

// Renderer settings, owned here.
extern int g_vsyncWait;       // "VSyncWait" 2: bit 0 hardware interval, bit 1 software limiter
extern int g_colorMode;       // "ColorMode" 0: 0 32-bit, 1 16-bit
extern int g_hardwareVertex;  // "HardwareVertex" 1
extern int g_vertexShader;    // "VertexShader" 1
extern int g_pixelShader;     // "PixelShader" 1
extern int g_colorBlend;      // "ColorBlend" 1
extern int g_textureMax;      // "TextureMax" -1: device limit
extern int g_texturePow2;     // "TexturePow2" 0
extern int g_textureSquare;   // "TextureSquare" 0
extern int g_mipMap;          // "MipMap" 1
extern int g_interpolation;   // "Interpolation" 0: scaling filter 0..7
// The filter to use: a stored value outside 0..7 acts as 0.
inline int interpolationInEffect() { return g_interpolation >= 0 && g_interpolation <= 7 ? g_interpolation : 0; }

// Window-shell state and settings the device reads (defined by the window shell and the
// settings, settings/settings.h and shell/display_modes.h).
extern int g_fullScreen;        // "FullScreen"
extern int g_fullMode;          // "FullMode"
extern int g_windowWidth;       // "WindowWidth"
extern int g_windowHeight;      // "WindowHeight"
extern int g_resolution;        // "Resolution"
extern int g_screenAspect;      // "ScreenAspect"
extern uint32_t g_cacheMaxSize; // "CacheMaxSize", bytes
extern int g_lookaHead;         // "LookaHead"
extern int g_osMajorVersion;
extern int g_canvasWidth;
extern int g_canvasHeight;
extern int g_monitorSize[2];    // width, height of the monitor the window is on
