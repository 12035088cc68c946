// Whole strings into a bitmap (DrawString, DrawRubyString with brace groups
// "{base/reading}"), and the ruby handlers of the message layout.
#include "text/ruby_text.h"

#include <algorithm>
#include <cstring>

#include "text/text_object.h"
#include "runtime/dbcs.h"
#include "runtime/saturate.h"

namespace {

// The most base glyphs and reading characters kept per group; characters past it are still read
// past but are neither drawn nor placed.
constexpr int kMaxRubyGroup = 32;


// The character at text[i] (length bytes in all): its code and byte count.
int readChar(const char* text, int i, int length, int* code) {
  const uint8_t b = static_cast<uint8_t>(text[i]);
  // A lead byte counts as a two-byte code only when its trail byte lies inside length; a lead byte
  // in the last position is taken as a one-byte code.
  if (isLeadByte(b) && i + 1 < length) {
    *code = b * 256 + static_cast<uint8_t>(text[i + 1]);
    return 2;
  }
  *code = b;
  return 1;
}


// The bitmap bounds a whole-string draw may write: the locked rows it clears.
void setTarget(CString& t, int pitch, int clearBytes) {
  const int pixelBytes = t.use16Bit ? 2 : 4;
  t.targetWidth = pitch / pixelBytes;
  // With clearBytes or pitch not positive the previous targetHeight stays; pitch 2048 on a 32-bit
  // bitmap gives width 512, and clearBytes 2048 * 30 gives 30 rows.
  if (clearBytes > 0 && pitch > 0) t.targetHeight = clearBytes / pitch;
}

}  // namespace

int CString::DrawString(uint8_t* bits, int pitch, const char* text, int length, int clearBytes) {
  if (clearBytes > 0) std::memset(bits, 0, static_cast<size_t>(clearBytes));
  setTarget(*this, pitch, clearBytes);
  int pen = 0, advance = 0;
  for (int i = 0; i < length;) {
    // Fixed pitch places by byte index, half a font size per byte, so a two-byte character spans a
    // full size: font 26 at byte 4 gives pen 52.
    pen = fixedPitch ? (fontSize * i) >> 1 : pen + advance;
    int code = 0;
    const int bytes = readChar(text, i, length, &code);
    if (code == 0x8140) {
      advance = fontSize;
    } else if (code == 0x20) {
      advance = fontSize / 2;
    } else {
      advance = (this->*drawGlyph)(bits, pitch, code, pen, 0);
    }
    i += bytes;
  }
  // Only the last character's advance is returned, not the width of the whole string.
  return advance;
}

void CString::DrawRubyString(uint8_t* bits, int pitch, const char* text, int length, int clearBytes, int spacing,
                             int lineSpacing, CString* ruby) {
  if (clearBytes > 0) std::memset(bits, 0, static_cast<size_t>(clearBytes));
  setTarget(*this, pitch, clearBytes);
  if (ruby) {
    ruby->targetWidth = pitch / (ruby->use16Bit ? 2 : 4);
    ruby->targetHeight = targetHeight;
  }
  int y = std::max(lineSpacing, 0), column = 0;
  const int cell = fontSize + spacing, lineAdvance = fontSize + lineSpacing, raise = fontSize / 2;
  int pen = 0, advance = 0;
  if (!fixedPitch && length >= 2) {
    int code = 0;
    // A leading two-byte opening bracket in proportional pitch is pushed right so it ends at a
    // full cell, as AddChar does for the message text.
    if (readChar(text, 0, length, &code) == 2 && isOpeningBracket(code)) pen = fontSize - GlyphWidth(code);
  }
  bool inGroup = false;
  int baseCount = 0, basePen[kMaxRubyGroup], baseWidth[kMaxRubyGroup];
  auto recordBase = [&](int at, int width) {
    if (!inGroup || baseCount >= kMaxRubyGroup) return;
    basePen[baseCount] = at;
    baseWidth[baseCount++] = width;
  };
  for (int i = 0; i < length;) {
    // column counts half cells: with cell 28, column 3 puts the pen at 42.
    pen = fixedPitch ? (column * cell) >> 1 : pen + advance;
    advance = 0;
    int code = 0;
    const int bytes = readChar(text, i, length, &code);
    i += bytes;
    if (bytes == 2) {
      if (code == 0x8140) {
        advance = fontSize;
      } else {
        advance = (this->*drawGlyph)(bits, pitch, code, pen, y);
        // Bases are recorded only inside a group; in fixed pitch a two-byte base is one full cell
        // wide.
        recordBase(pen, fixedPitch ? cell : advance);
      }
      column += 2;
      continue;
    }
    switch (code) {
      case 0x20:
      case 0x01:
        advance = fontSize / 2;
        column += 1;
        continue;
      case 0x0A:
      case 0x0C:
        column = 0;
        // advance was zeroed at the top of the loop, so the next character starts at pen 0.
        pen = 0;
        y += lineAdvance;
        continue;
      case '{':
        inGroup = true;
        baseCount = 0;
        continue;
      case '}':
        inGroup = false;
        continue;
      default:
        break;
    }
    // A slash outside a group falls through and is drawn as an ordinary glyph.
    if (code == '/' && inGroup) {
      // The reading, up to the closing brace (which closes the group).
      int readingCode[kMaxRubyGroup], n = 0;
      while (i < length && text[i] != '}') {
        int c = 0;
        i += readChar(text, i, length, &c);
        if (n < kMaxRubyGroup) readingCode[n++] = c;
      }
      if (i < length) ++i;
      // The closing brace was consumed above and never reaches the '}' case, so the group is
      // closed here.
      inGroup = false;
      if (!ruby || baseCount == 0) continue;
      const int rubyY = y - raise;
      // With one reading character per base, each is centred over its own base (base 26 wide, ruby
      // glyph 13: six pixels in); spaces leave their base bare.
      if (n == baseCount) {
        for (int j = 0; j < n; ++j) {
          if (readingCode[j] == 0x8140 || readingCode[j] == 0x20) continue;
          const int x = basePen[j] + (baseWidth[j] - ruby->GlyphWidth(readingCode[j])) / 2;
          (ruby->*(ruby->drawGlyphMono))(bits, pitch, readingCode[j], x, rubyY);
        }
        continue;
      }
      const int g = basePen[0];
      // h is the right edge of the last base; in fixed pitch it is the pen of the current column.
      const int h = fixedPitch ? (column * cell) >> 1 : basePen[baseCount - 1] + baseWidth[baseCount - 1];
      int widths[kMaxRubyGroup], s = 0;
      for (int j = 0; j < n; ++j) s += widths[j] = ruby->GlyphWidth(readingCode[j]);
      const int w = h - g;
      int x = 0, gap = 0;
      // A reading wider than its bases overhangs both ends equally (bases 52, reading 78: start 13
      // left of g); otherwise the spare width becomes n + 1 equal gaps (bases 78, two glyphs of
      // 13: gap 17).
      if (w < s) {
        x = g - ((s - w) >> 1);
      } else {
        gap = (w - s) / (n + 1);
        x = g + gap;
      }
      for (int j = 0; j < n; ++j) {
        (ruby->*(ruby->drawGlyphMono))(bits, pitch, readingCode[j], x, rubyY);
        x += widths[j] + gap;
      }
      continue;
    }
    advance = (this->*drawGlyph)(bits, pitch, code, pen, y);
    recordBase(pen, fixedPitch ? cell / 2 : advance);
    column += 1;
  }
}

int skipRuby(const char* text, int* groupState, int* position, int, int end, int, int, int, int, int) {
  int i = *position;
  // end is the last byte index, inclusive, hence the bound end + 1 given to readChar.
  while (i <= end && text[i] != '}') {
    int code = 0;
    i += readChar(text, i, end + 1, &code);
  }
  // The group state clears only when the closing brace was found; position is left on the brace,
  // not past it.
  if (i <= end) *groupState = 0;
  *position = i;
  return 1;
}

int layoutRuby(const char* text, int* groupState, int* position, int penColumn, int end, int, int cellAdvance,
               int rubyY, int firstBase, int lastBase) {
  CString& r = g_messageRuby;
  CString& t = g_messageText;
  const int b = *groupState;
  // The reading, cut to 32 characters.
  int codes[kMaxRubyGroup], count = 0;
  int i = *position;
  while (i <= end && text[i] != '}') {
    int code = 0;
    i += readChar(text, i, end + 1, &code);
    if (count < kMaxRubyGroup) codes[count++] = code;
  }
  if (i <= end) *groupState = 0;
  *position = i;
  // Position and group state are advanced even when the base range is out of order, outside the
  // message text's glyphs, or the ruby object has no position arrays.
  if (firstBase < 0 || lastBase < firstBase || lastBase >= t.glyphCount || !r.pX) return 1;
  if (lastBase - firstBase + 1 > kMaxRubyGroup) lastBase = firstBase + kMaxRubyGroup - 1;
  const int e = r.glyphCount;
  int f = firstBase;
  if (count == lastBase - firstBase + 1) {
    for (int j = 0; j < count; ++j, ++f) {
      const int before = r.glyphCount;
      r.AddChar(0, rubyY, codes[j] > 255 ? codes[j] >> 8 : 0, codes[j] & 0xFF);
      // A reading glyph that AddChar dropped is skipped, but f still advances, so the rest stay
      // paired with their own bases.
      if (r.glyphCount == before) continue;
      const int k = before;
      r.pX[k] = saturatingInt(((int64_t{t.pW[f]} - r.pW[k]) >> 1) + t.pX[f]);
      r.PlaceChar(k, static_cast<float>(r.pX[k]), static_cast<float>(r.pY[k]));
    }
  } else {
    // In 64 bits: the window's metrics may put the base glyphs anywhere in the int range.
    const int64_t g = t.pX[firstBase];
    const int64_t h = t.fixedPitch ? (int64_t{cellAdvance} * penColumn) >> 1 : int64_t{t.pX[lastBase]} + t.pW[lastBase];
    int s = 0;
    for (int j = 0; j < count; ++j) {
      const int before = r.glyphCount;
      r.AddChar(0, rubyY, codes[j] > 255 ? codes[j] >> 8 : 0, codes[j] & 0xFF);
      // s sums only the widths of glyphs actually added, so dropped ones take no room in the
      // spread.
      if (r.glyphCount > before) s += r.pW[before];
    }
    const int64_t w = h - g;
    int64_t x = 0, gap = 0;
    if (w < s) {
      x = g - ((s - w) >> 1);
    } else {
      gap = (w - s) / (count + 1);
      x = g + gap;
    }
    for (int k = e; k < r.glyphCount; ++k) {
      r.pX[k] = saturatingInt(x);
      r.PlaceChar(k, static_cast<float>(r.pX[k]), static_cast<float>(r.pY[k]));
      x += r.pW[k] + gap;
    }
  }
  const int added = r.glyphCount - e;
  r.anchors.resize(static_cast<size_t>(r.glyphCount));
  for (int k = e; k < r.glyphCount; ++k)
    r.anchors[static_cast<size_t>(k)] = firstBase + ((k - e) * (b - 1)) / (added > 0 ? added : 1);
  return 1;
}

const RubyHandler g_rubyHandlers[5] = {layoutRuby, skipRuby, skipRuby, skipRuby, skipRuby};
