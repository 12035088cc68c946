// Restoring how message lines are laid out and typed from a save state's "Massage" and
// "Window" lines.
#include "persist/save_format.h"
#include "persist/save_restore.h"
#include "persist/save_values.h"
#include "settings/settings.h"
#include "text/message_layout.h"
#include "text/message_window.h"

// A line is applied only when it has at least its count of values. A shorter or absent line leaves
// every global it would set unchanged.
void restoreMessageLayout(const KeyValueViews& map) {
  if (const auto m = valuesOf(map, "Massage"); m.size() >= 9) {
    // A value equal to kKeepSpeed (65536) leaves the speed or wait in effect untouched instead of
    // loading it.
    if (valueDec(m[0]) != kKeepSpeed) g_curTextSpeed = valueDec(m[0]);
    if (valueDec(m[1]) != kKeepSpeed) g_curAutoWait = valueDec(m[1]);
    g_messLineJoin = valueDec(m[2]);
    g_messLineFlags = valueDec(m[3]);
    g_messBracketIndent = valueDec(m[4]);
    g_messIndentMode = valueDec(m[5]);
  }
  if (const auto v = valuesOf(map, "Window"); v.size() >= 15) {
    // This table's order is the order of the line's values; values past the fifteenth are ignored.
    int* window[15] = {&g_messX,          &g_messY,          &g_messWindowReserved, &g_messFontSize,
                       &g_messGlyphHeight, &g_messCharSpacing, &g_messLineSpacing,   &g_messColumns,
                       &g_messRows,       &g_logFontSize,    &g_logCharWidth,       &g_logCharSpacing,
                       &g_logLineSpacing, &g_logColumns,     &g_logRows};
    for (int i = 0; i < 15; ++i) *window[i] = valueDec(v[i]);
  }
}
