// Window commands: the message window's opacity and visibility, the main window's title and
// the character re-coding of the glyph lookup.
#pragma once

void cmd_setWindowAlpha(void* vm);    // opacity: the "WindowAlpha" setting
void cmd_setWindowVisible(void* vm);  // value: 0 hides the message window layer, bit 0 shows it
void cmd_setWindowText(void* vm);     // title (creates the main window when there is none yet)
void cmd_setReCode(void* vm);         // character code, code point
