// formatMessDraw, setMessDraw, endMessDraw (see typing_commands.h).
#include "text/commands/typing_commands.h"

#include "settings/settings.h"
#include "platform/clock.h"
#include "script/script.h"
#include "text/message_layout.h"
#include "text/text_object.h"

// Set by startReveal; advanceReveal measures elapsed time from it and pushes it forward at each
// pause.
uint32_t g_messRevealStart = 0;

namespace {

constexpr uint32_t kClearWhite = 0x00FFFFFF, kOpaqueWhite = 0xFFFFFFFF;

// Shows every glyph of both objects. With fading on, the glyphs from fadeStart onward are first
// made opaque white.
void showAll() {
  for (CString* t : {&g_messageText, &g_messageRuby}) {
    if (g_messageFade) t->SetVertexColor(t->fadeStart, kOpaqueWhite);
    t->shown = t->fadeStart = t->glyphCount;
  }
}

}  // namespace

// Glyphs before typeBase stay as they are. From typeBase on, fading makes them clear white, and
// the shown count falls back to typeBase.
void startReveal(uint32_t now) {
  g_messRevealStart = now;
  for (CString* t : {&g_messageText, &g_messageRuby}) {
    if (g_messageFade) t->SetVertexColor(t->typeBase, kClearWhite);
    t->shown = t->fadeStart = t->typeBase;
  }
}

int advanceReveal(uint32_t now) {
  CString& text = g_messageText;
  CString& ruby = g_messageRuby;
  // Once every glyph has faded in, the reveal has ended and 0 is returned.
  if (text.fadeStart == text.glyphCount) return 0;
  // A speed of 0, or already-read text at the already-read moment, shows everything at once.
  if (g_curTextSpeed == 0 || (g_alreadyRead && g_alreadyReadMoment)) {
    showAll();
    return 0;
  }
  const uint32_t speed = static_cast<uint32_t>(g_curTextSpeed);
  // For example, a speed of 30 ms, 95 ms elapsed and a typeBase of 10 give 3 + 10 = 13 glyphs,
  // capped at glyphCount.
  uint32_t n = (now - g_messRevealStart) / speed + static_cast<uint32_t>(text.typeBase);
  if (n > static_cast<uint32_t>(text.glyphCount)) n = static_cast<uint32_t>(text.glyphCount);
  // Each queued entry holds the reveal one more glyph period after a comma or full stop.
  if (g_pointWait != 0 && !text.pauses.empty() && static_cast<uint32_t>(text.pauses.front()) < n) {
    n = static_cast<uint32_t>(text.pauses.front());
    text.pauses.erase(text.pauses.begin());
    g_messRevealStart += speed;
  }
  const int count = static_cast<int>(n);
  if (!g_messageFade) {
    text.shown = text.fadeStart = count;
    // Ruby is revealed only up to the limit AnchorLimit gives for the text's count.
    if (ruby.shown != ruby.glyphCount) ruby.shown = ruby.fadeStart = ruby.AnchorLimit(count);
  } else {
    text.UpdateFade(count);
    if (ruby.fadeStart != ruby.glyphCount) ruby.UpdateFade(ruby.AnchorLimit(count));
  }
  // Gives 1 when g_skipping is 0 and 0 when it is 1.
  return g_skipping ^ 1;
}

void finishReveal() {
  showAll();
  const bool clickWait = (g_messWait & 1) != 0;
  // With click wait bit 1 set, the next reveal starts after the glyphs now shown; otherwise it
  // starts from 0.
  for (CString* t : {&g_messageText, &g_messageRuby}) t->typeBase = clickWait ? t->glyphCount : 0;
  // Pauses before the new typeBase lie in text already shown, so they are dropped.
  if (g_pointWait != 0) {
    auto& pauses = g_messageText.pauses;
    while (!pauses.empty() && pauses.front() < g_messageText.typeBase) pauses.erase(pauses.begin());
  }
}

void cmd_formatMessDraw(void*) {
  setCommandName("formatMessDraw");
  startReveal(timeGetTime());
}

void cmd_setMessDraw(void* vm) {
  setCommandName("setMessDraw");
  g_scriptHost.returnInt(vm, 1, advanceReveal(timeGetTime()));
}

void cmd_endMessDraw(void*) {
  setCommandName("endMessDraw");
  finishReveal();
}
