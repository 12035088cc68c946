// The text subsystem's start-up: the calls the renderer and the line loop make into it.
#include "graphics/text_hooks.h"
#include "script/script.h"
#include "text/message_line.h"
#include "text/string_sprites.h"
#include "text/text.h"

namespace {

void drawMessageText(float offsetX, float offsetY) {
  g_messageText.SetOffset(offsetX, offsetY);
  g_messageRuby.SetOffset(offsetX, offsetY);
  g_messageText.Draw();
  g_messageRuby.Draw();
}

}  // namespace

void installTextHooks() {
  g_textHooks.drawMessageText = drawMessageText;
  g_textHooks.rebuildStringSprite = rebuildStringSprite;
  g_textHooks.releaseTextObjects = releaseTextObjects;
  g_messageLineHooks.runMessageLine = runMessageLine;
}
