// The text buffer's data: lines split from file bytes in the file's encoding.
#include "script/commands/text_buffer.h"

#include "runtime/dbcs.h"

std::vector<std::string> g_textBuffer;
uint16_t g_textBufferEncoding = 0;
const std::string_view g_textLineEnds[3] = {{"\r\n", 2}, {"\n\0", 2}, {"\0\n", 2}};
std::vector<std::string> g_fileList;

void splitTextLines(const std::string& bytes, std::vector<std::string>& lines, uint16_t& encoding) {
  lines.clear();
  const size_t n = bytes.size();
  const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  encoding = 0;
  if (n >= 2) {
    const unsigned signature = byteAt(0) | byteAt(1) << 8;
    if (signature == 0xFEFF) encoding = 1;
    else if (signature == 0xFFFE) encoding = 2;
  }
  size_t start = 0;
  if (encoding == 0) {
    for (size_t i = 0; i < n;) {
      // A lead byte takes the byte after it, except a line feed, which is never the
      // second byte of a character and still ends the line.
      if (isLeadByte(byteAt(i)) && i + 1 < n && bytes[i + 1] != '\n') {
        i += 2;
        continue;
      }
      if (bytes[i] == '\n') {
        lines.emplace_back(bytes, start, i + 1 - start);
        start = i + 1;
      }
      ++i;
    }
  } else {
    const unsigned char first = encoding == 1 ? 0x0A : 0x00, second = encoding == 1 ? 0x00 : 0x0A;
    for (size_t i = 0; i + 1 < n; i += 2) {
      if (byteAt(i) == first && byteAt(i + 1) == second) {
        lines.emplace_back(bytes, start, i + 2 - start);
        start = i + 2;
      }
    }
  }
  if (start < n) lines.emplace_back(bytes, start, n - start);
}

void clearTextBuffers() {
  g_textBuffer.clear();
  g_fileList.clear();
}
