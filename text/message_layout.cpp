// The message-line layout (see message_layout.h).
#include "text/message_layout.h"

#include <algorithm>

#include "settings/settings.h"
#include "platform/clock.h"
#include "runtime/log.h"
#include "runtime/saturate.h"
#include "script/script.h"
#include "text/backlog.h"
#include "text/message_window.h"
#include "text/ruby_text.h"
#include "text/text_object.h"
#include "runtime/dbcs.h"

int g_messTextPos = 0, g_penColumn = 0, g_penX = 0, g_messIndent = 0;
int g_messLineCount = 0, g_pendingBreaks = 0, g_pageMessageCount = 0, g_messWait = 0;
int g_messLineJoin = 0, g_messLineFlags = 0, g_messBracketIndent = 0, g_messIndentMode = 0;
// Index 0 is the plain break; index 2 adds the two-byte indent character, so indent + 1 gives 1 or
// 3 bytes.
const char g_lineBreakText[3][6] = {"\f", "\f", "\f\x81\x40"};

namespace {

constexpr int kFullWidthSpace = 0x8140;

// A lead byte in the last position has no trail byte and counts as a single byte.
bool isLeadAt(const char* text, int p, int len) {
  return p + 1 < len && isLeadByte(static_cast<unsigned char>(text[p]));
}
// Lead byte times 256 plus trail byte: 0x81 then 0x40 gives 0x8140, kFullWidthSpace.
int codeAt(const char* text, int p) {
  return static_cast<unsigned char>(text[p]) * 256 + static_cast<unsigned char>(text[p + 1]);
}
bool isLineStartForbidden(int code) { return g_lineStartForbidden.contains(static_cast<uint32_t>(code)); }

int indentPiece() { return g_messIndent == 2 ? 2 : 0; }

// Copies the segment [s, p) into the backlog (nothing when the segment is empty).
void copySegment(const char* text, int s, int p) {
  if (p > s) appendLogText(text + s, p - s);
}

void countLineBreak() {
  ++g_messLineCount;
  ++g_pendingBreaks;
  appendLogText(g_lineBreakText[indentPiece()], indentPiece() + 1);
}

// A new window line at the continuation indent.
void startIndentedLine(int64_t cell) {
  g_penColumn = g_messIndent;
  g_penX = saturatingInt(g_messIndent * cell / 2);
}

// The indent of a window line that starts at s.
void chooseIndent(const char* text, int s, int len, int64_t cell) {
  // Skips a leading [command] so the bracket check sees the first shown character; an unclosed
  // command falls back to s.
  int q = s;
  if (q < len && text[q] == '[') {
    while (q < len && text[q] != ']') q += isLeadAt(text, q, len) ? 2 : 1;
    q = q < len ? q + 1 : s;
  }
  if (isLeadAt(text, q, len) && isOpeningBracket(codeAt(text, q))) {
    g_messIndent = g_messBracketIndent ? 2 : 0;
  } else if (g_messIndentMode) {
    g_messIndent = 2;
    // Mode 1 writes the indent itself, as column 2 and one cell of x. It also goes into the
    // backlog unless a break written since the last glyph already carried it.
    if (g_messIndentMode == 1) {
      if (!g_pendingBreaks) appendLogText("\x81\x40", 2);
      g_penColumn = 2;
      g_penX = saturatingInt(cell);
    }
  } else {
    g_messIndent = 0;
  }
}

int finishWithWait(int wait, int len) {
  // The stored count is one more than the zero-based line index.
  if (g_logIndex >= 0 && g_logIndex < kLogEntries) g_logLineCounts[g_logIndex] = static_cast<uint8_t>(g_messLineCount + 1);
  g_messRevealTime += timeGetTime() + g_curAutoWait + g_curTextSpeed;
  // A wait at the end of the line resets the position so the next call starts a new line.
  if (g_messTextPos >= len) g_messTextPos = 0;
  // An even wait (2, the page wait) completes the message and clears the pen, indent and pending
  // breaks.
  if (wait % 2 == 0) {
    ++g_pageMessageCount;
    g_pendingBreaks = g_messIndent = g_penX = g_penColumn = 0;
  }
  g_messWait = wait;
  return 1;
}

}  // namespace

int layoutMessageLine(const char* text, int len, int next, int afterNext) {
  // The window's metrics come from setMessWH or a save and may be any values: the pen and
  // line positions are worked out in 64 bits and held within the 32-bit range.
  const int64_t cols = 2 * int64_t{g_messColumns};
  const int64_t cell = int64_t{g_messFontSize} + g_messCharSpacing;
  const int64_t lineH = int64_t{g_messGlyphHeight} + g_messLineSpacing;
  if (g_messTextPos < 0 || g_messTextPos > len) g_messTextPos = 0;
  int s = g_messTextPos;
  int ruby = 0, rubyColumn = 0, rubyFirst = 0;
  if (g_penColumn == 0) chooseIndent(text, s, len, cell);

  int p = s;
  // Runs through p == len so the terminator is read as 0.
  while (p <= len) {
    const unsigned char b = p < len ? static_cast<unsigned char>(text[p]) : 0;
    int width = 1;
    if (isLeadAt(text, p, len)) {
      width = 2;
    } else if (b == '\f' || (b == '/' && !ruby)) {
      copySegment(text, s, p);
      countLineBreak();
      g_penColumn = g_penX = 0;
      ++p;
      // The script writes the continuation indent itself; the backlog already has it in the piece.
      s = p;
      if (indentPiece() && isLeadAt(text, p, len) && codeAt(text, p) == kFullWidthSpace) s = p + 2;
      continue;
    } else if (b == ' ' && p < len) {
      int q = p + 1;
      bool found = false;
      while (q <= len) {
        if (isLeadAt(text, q, len)) {
          q += 2;
          continue;
        }
        const char c = q < len ? text[q] : 0;
        if (c == ' ' || c == '\f' || c == 0) {
          found = true;
          break;
        }
        if (c == '[') {
          while (q < len && text[q] != ']') q += isLeadAt(text, q, len) ? 2 : 1;
          found = q < len;
          break;
        }
        ++q;
      }
      if (found && g_penColumn + (q - p) >= cols) {
        copySegment(text, s, p);
        countLineBreak();
        s = ++p;
        startIndentedLine(cell);
        continue;
      }
    } else if ((b == '@' || b == '\\') && p < len) {
      copySegment(text, s, p);
      g_messTextPos = p + 1;
      // '@' gives wait 1 and '\' gives wait 2; the next call resumes after that character.
      return finishWithWait(b == '@' ? 1 : 2, len);
    } else if (b == '[' && p < len) {
      copySegment(text, s, p);
      int position = p;
      if (!runInlineCommand(text, position, len)) return 0;
      // Resumes after the command's end, at least one byte on and never past len.
      p = std::min(std::max(position + 1, p + 1), len);
      s = p;
      continue;
    } else if (b == '{' && p < len) {
      ruby = 1;
      rubyColumn = g_penColumn;
      // The handler needs the group's start column and its first glyph to place the ruby over the
      // base.
      rubyFirst = g_messageText.glyphCount;
      ++p;
      continue;
    } else if (b == '/' && ruby) {
      int position = p + 1;
      // The jump mode picks the handler; values outside 0–4 use handler 1.
      const int handler = g_jumpMode >= 0 && g_jumpMode < 5 ? g_jumpMode : 1;
      g_rubyHandlers[handler](text, &ruby, &position, g_penColumn, len, rubyColumn, saturatingInt(cell),
                              saturatingInt(g_messLineCount * lineH - g_messGlyphHeight / 2), rubyFirst,
                              g_messageText.glyphCount - 1);
      p = std::min(std::max(position + 1, p + 1), len);
      continue;
    } else if (b == '}' && p < len) {
      ruby = 0;
      ++p;
      continue;
    }

    if (p == len) break;  // the terminating zero: end of the script line
    // A line-start-forbidden character hangs past the edge. If the character after it is forbidden
    // too, the line breaks before the first one.
    if (g_penColumn >= cols) {
      bool hangs = false;
      if (width == 2 && isLineStartForbidden(codeAt(text, p))) {
        const int q = p + 2;
        hangs = !(isLeadAt(text, q, len) && isLineStartForbidden(codeAt(text, q)));
      }
      if (!hangs) {
        copySegment(text, s, p);
        countLineBreak();
        s = p;
        startIndentedLine(cell);
      }
    }
    g_pendingBreaks = 0;
    // In jump mode no glyphs are drawn, but the pen and the backlog still advance.
    if (!g_jumpMode) {
      const unsigned char first = static_cast<unsigned char>(text[p]);
      if (width == 2)
        g_messageText.AddChar(g_penX, saturatingInt(g_messLineCount * lineH), first,
                              static_cast<unsigned char>(text[p + 1]));
      else
        g_messageText.AddChar(g_penX, saturatingInt(g_messLineCount * lineH), 0, first);
    }
    g_penColumn += width;
    // A fixed-pitch pen follows the column (what AdvancePen does, without the call per glyph).
    if (g_messageText.fixedPitch)
      g_penX = saturatingInt(g_penColumn * cell / 2);
    else
      g_messageText.AdvancePen(&g_penX, saturatingInt(g_penColumn * cell / 2));
    g_messRevealTime += static_cast<uint32_t>(g_autoChar) + static_cast<uint32_t>(g_curTextSpeed);  // wraps as the timer does
    // Counts base characters from 1 while a ruby group is open.
    if (ruby) ++ruby;
    p += width;
  }

  // End of the script line.
  copySegment(text, s, len);
  g_messTextPos = len;
  int wait = g_messLineJoin;
  // Line flags apply only when the next line is missing or empty. With bit 4 set, the wait is a
  // click wait if the line after has text and a page wait if it does not.
  if (g_messLineFlags && next == 0) wait = (g_messLineFlags & 4) ? (afterNext ? 1 : 2) : g_messLineFlags;
  if (wait) return finishWithWait(wait, len);
  // Starts a new window line for the next script line unless the text already ended with a break.
  if (!g_pendingBreaks) {
    ++g_messLineCount;
    g_pendingBreaks = 1;
    appendLogText(g_lineBreakText[indentPiece()], indentPiece() + 1);
  }
  g_messIndent = g_penX = g_penColumn = g_messTextPos = 0;
  if (ruby) reportError("Ruby processing error: a ruby group is not closed");
  g_messWait = 0;
  return 1;
}
