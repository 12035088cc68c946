// Laying a message line out into the message window's text object and the backlog:
// waits, inline commands, ruby groups, explicit and automatic line breaks, word wrap,
// indents and the line-start rule.
#pragma once

// Layout cursor and page counts (persist between calls; the message commands reset them).
extern int g_messTextPos;       // byte of the script line where the layout resumes (0 line start)
extern int g_penColumn;         // columns used on the current window line (a full-width character is 2)
extern int g_penX;              // pen x in pixels
extern int g_messIndent;        // indent of continuation lines in columns, 0 or 2
extern int g_messLineCount;     // lines laid out on the current page
extern int g_pendingBreaks;     // line breaks since the last glyph
extern int g_pageMessageCount;  // messages completed on the page
extern int g_messWait;          // how the last layout ended: 0 none, 1 click wait, 2 page wait, or the line flags
// Set by setMessLine and setMessIndent.
extern int g_messLineJoin, g_messLineFlags, g_messBracketIndent, g_messIndentMode;
// The backlog's line-break pieces, indexed by the indent (0 or 2); a break writes indent + 1 bytes.
extern const char g_lineBreakText[3][6];

// Lays text (len bytes, zero-terminated at len) out from g_messTextPos. next / afterNext: the
// lengths of the following lines' texts (0 where there is none). Gives 0 when an inline
// command requested a quit, else 1 with g_messWait saying how the layout stopped.
int layoutMessageLine(const char* text, int len, int next, int afterNext);
