// String sprites: a line of text rendered by g_spriteText into one sprite texture, the
// string-sprite font defaults, and the writers that draw text into a sprite's texture.
#pragma once
#include <cstdint>

#include "platform/gpu.h"

struct Sprite;
struct SpriteSlot;

extern char g_sspFontFace[32];
extern int32_t g_sspFontSize;   // game pixels
extern int32_t g_sspFontStyle;  // FontStyle bits
extern int32_t g_sspFontColor1, g_sspFontColor2, g_sspFontColor3;

// Sizes a texture object for the text at g_spriteText's font (size: its pixel size) and
// renders the text into it; false when the texture could not be made.
bool createTextSprite(Sprite** entry, SpriteSlot& slot, const char* text, int length, int size);
// Records the text (cut after its last whole character when it outgrows the slot's field)
// and the current defaults in the slot.
void setTextSpriteFont(SpriteSlot& slot, const char* text, int length);
// Rebuild after a jump: the slot's font into g_spriteText, then its text into *object.
bool rebuildStringSprite(Sprite** object, SpriteSlot& slot);

extern "C" {
// Draws the text into level 0 of the texture with g_spriteText (DrawString; the ruby form
// DrawRubyString with letter spacing a, line spacing b and g_spriteRuby).
void spStrSetString(GpuTexture** texture, const char* text, int length, const int32_t* textureWidth,
                    const int32_t* textureHeight);
void spStrSetString2(GpuTexture** texture, const char* text, int length, const int32_t* textureWidth,
                     const int32_t* textureHeight, const int32_t* a, const int32_t* b);
}
