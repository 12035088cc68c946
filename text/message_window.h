// The message window's geometry (the "Window=" values of a save state), the factory
// defaults of the message font, and the creation of the four text objects.
#pragma once

extern int g_messX, g_messY, g_messWindowReserved;
extern int g_messFontSize, g_messGlyphHeight, g_messCharSpacing, g_messLineSpacing;
extern int g_messColumns, g_messRows;
extern int g_logFontSize, g_logCharWidth, g_logCharSpacing, g_logLineSpacing, g_logColumns, g_logRows;

extern char g_fontFileDefault[256];  // the face the game script declares as its default
extern int g_fontStyleDefault;

// Set once setMessCreate made the text objects; font commands before it only store.
extern bool g_textObjectsCreated;

// The wide-outline bit in effect: 32 at display scale 2, else 0.
int wideOutlineBit();
// Message font size in display pixels.
int messageFontPixels();
// Applies the face and style in effect to the message text and its ruby (the ones made).
void applyMessageStyle();
// Applies the colours in effect to both.
void applyMessageColours();
