// setMessCreate.
#include "text/commands/message_create_commands.h"

#include "graphics/graphics.h"
#include "settings/settings.h"
#include "script/script.h"
#include "text/message_window.h"
#include "text/text_object.h"

namespace {

// More glyph slots than any page holds are refused as a failed allocation would be.
constexpr int kMaxCapacity = 65536;

int capacityArg(void* vm, int i) {
  const int n = g_scriptHost.getArgInt(vm, i);
  return n < 0 ? 0 : (n > kMaxCapacity ? kMaxCapacity : n);
}

}  // namespace

void cmd_setMessCreate(void* vm) {
  setCommandName("setMessCreate");
  const int n1 = capacityArg(vm, 1), n2 = capacityArg(vm, 2);
  const int w = wideOutlineBit(), size = messageFontPixels(), style = g_curFontStyle;
  // The glyph rasterisers must write the device's texture format.
  const int use16 = g_pDevice ? (g_textureFormat == kGpuFmtA4R4G4B4 ? 1 : 0) : (g_colorMode == 1 ? 1 : 0);
  const char* face = g_messFontFace;
  g_messageText.Create(face, size, style | w, n1, use16);
  g_messageText.SetFont(face, size, style | w);
  g_messageText.SetColor(g_curFontColor1, g_curFontColor2, g_curFontColor3);
  g_messageRuby.Create(face, size >> 1, style, n2, use16);
  g_messageRuby.SetFont(face, size >> 1, style & (w ? 0xFF : 0x0F));
  g_messageRuby.SetColor(g_curFontColor1, g_curFontColor2, g_curFontColor3);
  g_spriteText.Create(face, size, style | w, 0, use16);
  g_spriteRuby.Create(face, size >> 1, style, 0, use16);
  // The origin stays where it is (0 at start) until setMessXY or a load places it.
  g_textObjectsCreated = true;
}
