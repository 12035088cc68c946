// Message window geometry, the message font's application to the text objects.
#include "text/message_window.h"

#include "settings/settings.h"
#include "text/text_object.h"
#include "text/text_scale.h"

int g_messX = 8, g_messY = 16, g_messWindowReserved = 0;
int g_messFontSize = 26, g_messGlyphHeight = 26, g_messCharSpacing = 0, g_messLineSpacing = 2;
int g_messColumns = 23, g_messRows = 16;
int g_logFontSize = 26, g_logCharWidth = 26, g_logCharSpacing = 0, g_logLineSpacing = 2, g_logColumns = 23,
    g_logRows = 16;

int g_fontStyleDefault = 30;
bool g_textObjectsCreated = false;

// The comparison is exact: only a scale of exactly 2.0 gives the bit, so 1.99 or 3 gives 0.
int wideOutlineBit() { return g_screenScale == 2.0f ? kStyleWideOutline : 0; }

// Rounds half up: font size 26 at scale 1.5 gives 39, and at scale 1.25 gives 32.5 + 0.5, so 33.
int messageFontPixels() { return static_cast<int>(static_cast<float>(g_messFontSize) * g_screenScale + 0.5f); }

void applyMessageStyle() {
  // Until the text objects exist the font values are only stored; nothing is applied.
  if (!g_textObjectsCreated) return;
  const int w = wideOutlineBit(), size = messageFontPixels();
  if (g_messageText.fontSize != 0) g_messageText.SetFont(g_messFontFace, size, g_curFontStyle | w);
  // The ruby takes half the pixel size (39 gives 19) and keeps only the low four style bits,
  // unless the wide-outline bit is in effect, when the low eight stay.
  if (g_messageRuby.fontSize != 0) g_messageRuby.SetFont(g_messFontFace, size >> 1, g_curFontStyle & (w ? 0xFF : 0x0F));
}

void applyMessageColours() {
  if (!g_textObjectsCreated) return;
  g_messageText.SetColor(g_curFontColor1, g_curFontColor2, g_curFontColor3);
  g_messageRuby.SetColor(g_curFontColor1, g_curFontColor2, g_curFontColor3);
}
