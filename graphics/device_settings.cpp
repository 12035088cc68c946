// The renderer's settings with their defaults.
#include "graphics/device_settings.h"

int g_vsyncWait = 2;
int g_colorMode = 0;
int g_hardwareVertex = 1;
int g_vertexShader = 1;
int g_pixelShader = 1;
int g_colorBlend = 1;
int g_textureMax = -1;
int g_texturePow2 = 0;
int g_textureSquare = 0;
int g_mipMap = 1;
int g_interpolation = 0;
