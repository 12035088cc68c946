// Reading and writing the already-read file.
#include "persist/already_file.h"

#include <string>

#include "persist/persist_texts.h"
#include "settings/settings.h"
#include "persist/settings_file.h"
#include "runtime/convert.h"
#include "runtime/dbcs.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "script/script.h"

namespace {

std::string alreadyPath() { return std::string(g_saveFolder) + "already.dat"; }

}  // namespace

std::string buildAlreadyText() {
  std::string out;
  for (const auto& [key, blocks] : g_loadedScripts) {
    out += 'S';
    out += ulltos32(key);
    out += '=';
    for (const auto& [line, flag] : blocks) out += itos10(static_cast<int32_t>(flag));
    out += '\n';
  }
  return out;
}

void applyAlreadyText(const char* text, size_t length) {
  // Each line: "S", the key up to the first "=" (double-byte characters stepped over
  // whole), then one digit per text block of the script in line order.
  // Lines of scripts the index no longer holds are reported once, with their count, so
  // that a file of such lines cannot flood the log. So are flags that are no digit: such
  // a flag keeps its block's value, since written back it would take more than one place
  // and shift every later flag of its line.
  std::string firstUnknown, firstDamaged;
  size_t unknownLines = 0, damagedFlags = 0;
  size_t line = 0;
  while (line < length) {
    size_t end = line;
    while (end < length && text[end] != '\n') ++end;
    size_t equals = line + 1;
    while (equals < end && text[equals] != '=')
      equals += isLeadByte(text[equals]) && equals + 1 < end ? 2 : 1;
    if (equals < end) {
      // Keys of 256 bytes or more are cut to their first 255, which names no script.
      std::string keyText(text + line + 1, equals - line - 1 > 255 ? 255 : equals - line - 1);
      auto it = g_loadedScripts.find(atoull32(keyText.c_str()));
      if (it == g_loadedScripts.end()) {
        if (unknownLines++ == 0) firstUnknown = std::move(keyText);
      } else {
        size_t i = equals + 1;
        for (auto& [blockLine, flag] : it->second) {
          if (i >= end) break;
          const unsigned char c = static_cast<unsigned char>(text[i++]);
          if (c >= '0' && c <= '9') {
            flag = static_cast<uint32_t>(c - '0');
          } else if (damagedFlags++ == 0) {
            firstDamaged = keyText;
          }
        }
      }
    }
    line = end + 1;
  }
  if (unknownLines == 1) reportError(firstUnknown + kScriptNoLongerExists);
  if (unknownLines > 1)
    reportError(firstUnknown + kScriptNoLongerExists + " (already.dat: " + std::to_string(unknownLines) +
                kAlreadyLinesPassedOver);
  if (damagedFlags > 0)
    reportError(firstDamaged + kAlreadyFlagsBroken + " (already.dat: " + std::to_string(damagedFlags) +
                kAlreadyFlagsPassedOver);
}

void readAlreadyFile() {
  const std::string path = alreadyPath();
  if (getPathKind(path.c_str()) != 0) return;
  uint32_t size = 0;
  if (!loadDataZlib(path.c_str(), 1, g_workBuffer, size)) {
    keepBadFile(path.c_str());
    return;
  }
  const std::string text(g_workBuffer, size);
  applyAlreadyText(text.data(), text.size());
}

void writeAlreadyFile() {
  const std::string text = buildAlreadyText();
  if (!ensureFolder(g_saveFolder)) return;
  saveDataZlib(alreadyPath().c_str(), 1, text.data(), static_cast<uint32_t>(text.size()));
}
