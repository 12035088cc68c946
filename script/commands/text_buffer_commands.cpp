// Commands of the text buffer and the file list.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "runtime/dbcs.h"
#include "runtime/files.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/safe_write.h"
#include "script/archive/archive.h"
#include "script/host/command_args.h"
#include "script/host/command_table.h"
#include "script/commands/commands_cp932.h"
#include "script/core/error_report.h"
#include "script/commands/file_commands.h"
#include "script/core/script_cp932.h"
#include "script/core/script_host.h"
#include "script/commands/text_buffer.h"
#include "runtime/trim.h"

namespace {

// An encoding outside 0..2 falls back to the "\r\n" ending.
std::string_view lineEnd() { return g_textLineEnds[g_textBufferEncoding < 3 ? g_textBufferEncoding : 0]; }

// A line number counted from 1 that must name an existing line; reported when not.
bool lineInRange(int32_t line) {
  // Lines count from 1, so a buffer of 3 lines accepts 1 to 3, and 0 or 4 is reported.
  if (line >= 1 && static_cast<size_t>(line) <= g_textBuffer.size()) return true;
  errorc(kLineOutOfRange, 1);
  return false;
}

// The text of argument 1 with the line ending appended when argument 3 is non-zero.
std::string lineFromArgs(void* vm) {
  std::string line = argBytes(vm, 1);
  // The ending follows the encoding of the last loaded file, for example the bytes 0A 00 after a
  // UTF-16LE load.
  if (g_scriptHost.getArgInt(vm, 3) != 0) line += lineEnd();
  return line;
}

}  // namespace

void cmd_loadText(void* vm) {
  setCommandName("loadText");
  std::string bytes;
  // On a failed load, the buffer, the encoding and the result stay untouched. On success, both the
  // buffer and the encoding are replaced.
  if (!loadFileToString(g_scriptHost.getArgString(vm, 1), bytes)) return;
  splitTextLines(bytes, g_textBuffer, g_textBufferEncoding);
  g_scriptHost.returnInt(vm, 2, static_cast<int32_t>(g_textBuffer.size()));
}

void cmd_saveText(void* vm) {
  setCommandName("saveText");
  const int count = g_scriptHost.countArgs(vm);
  const std::string path = g_scriptHost.getArgString(vm, 1);
  // The range is kept inside the buffer; a first line past the end writes nothing.
  const int64_t size = static_cast<int64_t>(g_textBuffer.size());
  // Here first and end are 0-based indices with end exclusive, unlike getText's 1-based lines.
  // With 5 lines and the arguments 2 and 10, indices 2, 3 and 4 are written, and an end below
  // first writes an empty file.
  const int64_t first = std::clamp<int64_t>(count >= 2 ? g_scriptHost.getArgInt(vm, 2) : 0, 0, size);
  const int64_t end = std::clamp<int64_t>(count >= 3 ? g_scriptHost.getArgInt(vm, 3) : size, first, size);
  // The C library's mode text, at most three characters.
  const std::string mode = count >= 4 ? std::string(g_scriptHost.getArgString(vm, 4)).substr(0, 3) : "wb";

  PathParts parts;
  if (!splitPath(parts, path, 0, "/")) {
    errorc(kBadPath, 1);
    return;
  }
  // errno is cleared so that the report carries the folder creation's error rather than an older
  // one.
  errno = 0;
  if (!ensureFolder(parts.folder.c_str())) {
    reportFileFailure(path, errno);  // the file cannot be made: one report, as for a failed write
    return;
  }
  std::string data;
  // Lines are joined with their stored endings and nothing is added between them.
  for (int64_t k = first; k < end; ++k) data += g_textBuffer[static_cast<size_t>(k)];
  if (!writeStringFileSafely(path.c_str(), data, mode.c_str())) reportFileFailure(path, errno);
}

void cmd_getText(void* vm) {
  setCommandName("getText");
  const int32_t line = g_scriptHost.getArgInt(vm, 2);
  if (!lineInRange(line)) return;
  const std::string& stored = g_textBuffer[static_cast<size_t>(line - 1)];
  // The stored line is trimmed unless a third argument is present and non-zero.
  const bool raw = g_scriptHost.countArgs(vm) >= 3 && g_scriptHost.getArgInt(vm, 3) != 0;
  const std::string text = raw ? stored : std::string(trimmed(stored));
  g_scriptHost.returnBytes(vm, 1, text.data(), text.size());
}

void cmd_setText(void* vm) {
  setCommandName("setText");
  const int32_t line = g_scriptHost.getArgInt(vm, 2);
  if (!lineInRange(line)) return;
  g_textBuffer[static_cast<size_t>(line - 1)] = lineFromArgs(vm);
}

void cmd_insertText(void* vm) {
  setCommandName("insertText");
  const int32_t line = g_scriptHost.getArgInt(vm, 2);
  if (!lineInRange(line)) return;
  // The new line goes before line n and becomes line n. Appending after the last line is left to
  // addText.
  g_textBuffer.insert(g_textBuffer.begin() + (line - 1), lineFromArgs(vm));
}

void cmd_addText(void* vm) {
  setCommandName("addText");
  std::string line;
  // Argument 2 puts an ending before the text and argument 3 puts one after it.
  if (g_scriptHost.getArgInt(vm, 2) != 0) line += lineEnd();
  line += argBytes(vm, 1);
  if (g_scriptHost.getArgInt(vm, 3) != 0) line += lineEnd();
  g_textBuffer.push_back(std::move(line));
}

void cmd_sortText(void* vm) {
  setCommandName("sortText");
  const int64_t size = static_cast<int64_t>(g_textBuffer.size());
  const int64_t from = g_scriptHost.getArgInt(vm, 1), to = g_scriptHost.getArgInt(vm, 2);
  // 0 stands for the first line in from and for the last line in to. With 10 lines, from 0 and to
  // 0 sort indices 0 to 9, and from 3 and to 5 sort indices 2 to 4.
  if (from < 0 || from > size || to < 0 || to > size) {
    errorc(kLineOutOfRange, 1);
    return;
  }
  const int flags = g_scriptHost.getArgInt(vm, 3);
  const int64_t first = from == 0 ? 0 : from - 1;
  const int64_t last = to == 0 ? size - 1 : to - 1;
  if (first > last) return;  // an empty (or reversed) range: nothing to sort
  auto begin = g_textBuffer.begin() + first, end = g_textBuffer.begin() + last + 1;
  const bool noCase = flags & 4, descending = flags & 2;
  // Descending order comes from swapping the comparison's operands. Flag 4 compares without case.
  std::sort(begin, end, [&](const std::string& a, const std::string& b) {
    const std::string& x = descending ? b : a;
    const std::string& y = descending ? a : b;
    return noCase ? lessNameNoCase(x, y) : lessName(x, y);
  });
  // std::unique compares with ==, so with flag 4 lines that differ only in case are sorted next to
  // each other but not removed.
  if (flags & 1) g_textBuffer.erase(std::unique(begin, end), end);
}

// Only the lines are cleared; the file list and the encoding are kept.
void cmd_clearText(void*) { g_textBuffer.clear(); }

void cmd_setFileList(void* vm) {
  setCommandName("setFileList");
  std::string folder = g_scriptHost.getArgString(vm, 1);
  if (folder.empty()) folder = "./";
  const int flags = g_scriptHost.getArgInt(vm, 3);
  // The separator joined into the listed names follows prefersSlash's judgement of the folder
  // text.
  const std::string separator = prefersSlash(folder.c_str()) ? "/" : "\\";
  std::vector<std::string> names = listFiles(folder, g_scriptHost.getArgString(vm, 2), flags, separator);
  // Flag 8 appends to the existing list; otherwise the list is replaced. The result is the count
  // of the whole list.
  if (flags & 8)
    g_fileList.insert(g_fileList.end(), names.begin(), names.end());
  else
    g_fileList = std::move(names);
  g_scriptHost.returnInt(vm, 4, static_cast<int32_t>(g_fileList.size()));
}
