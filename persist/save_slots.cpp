// Save slot files: paths, writing through the crash-safe data-file writer, reading with
// the whole-container check.
#include "persist/save_slots.h"

#include <cstdio>
#include <ctime>

#include "persist/persist_texts.h"
#include "persist/save_format.h"
#include "persist/save_state.h"
#include "settings/settings.h"
#include "runtime/files.h"
#include "script/script.h"

// %03d pads to three digits but does not cut, so slot 7 gives "save007.txt" and slot 1234 gives
// "save1234.dat". snprintf truncates a path longer than 299 bytes.
std::string saveSlotPath(int slot, int kind) {
  char path[300];
  std::snprintf(path, sizeof path, "%ssave%03d.%s", g_saveFolder, slot, kind ? "dat" : "txt");
  return path;
}

std::string saveContainerText() {
  std::string text;
  text.reserve(g_pushedState.size() + g_saveStateText.size() + g_saveComment.size() + 16);
  if (!g_pushedState.empty()) {
    text += g_pushedState;
    // The separator must be a line of its own for splitSaveContainer to cut there, so a pushed
    // state without a final line feed gets one.
    if (text.back() != '\n') text += '\n';
    text += kSaveSeparatorLine;
  }
  // The comment is appended to a copy so g_saveStateText stays unchanged for later saves.
  std::string state = g_saveStateText;
  appendSaveComment(state, g_saveComment);
  text += state;
  return text;
}

int writeSaveSlot(int slot, int kind) {
  const std::string text = saveContainerText();
  // A folder that cannot be made is reported and returns 0 before any file is touched.
  if (!ensureFolder(g_saveFolder)) {
    errorc(std::string(g_saveFolder) + "\nFailed to Create Folder", 1);
    return 0;
  }
  // The data-file writer refuses what would not load again (over 1 MiB stored) and
  // replaces the file only with a whole new one.
  const std::string path = saveSlotPath(slot, kind);
  return saveDataZlib(path.c_str(), kind != 0, text.data(), static_cast<uint32_t>(text.size()));
}

int readSaveSlot(int slot, int kind, std::string& text) {
  const std::string path = saveSlotPath(slot, kind);
  char* buffer = nullptr;
  uint32_t size = 0;
  if (!loadDataZlib(path.c_str(), kind != 0, buffer, size)) return 0;
  // Once the bytes are copied into text, the reader's buffer is released with freeAligned.
  text.assign(buffer, size);
  freeAligned(buffer);
  return 1;
}

int readCheckedSaveSlot(int slot, int kind, std::string& text, KeyValueViews& currentState) {
  if (!readSaveSlot(slot, kind, text)) return 0;
  // The whole container is checked before a load uses it. On failure the console gets the problem
  // and then the path with kSaveDataBroken, and 0 is returned.
  if (const char* problem = checkSaveContainer(text, &currentState)) {
    errorc(std::string("loadSave: ") + problem, 0);
    errorc(saveSlotPath(slot, kind) + kSaveDataBroken, 1);
    return 0;
  }
  return 1;
}

uint64_t saveSlotTime(int slot, int kind) {
  const std::string path = saveSlotPath(slot, kind);
  // Only a path for which getPathKind gives 0 has its write time read; anything else counts as 0.
  return getPathKind(path.c_str()) == 0 ? getLastWriteMs(path.c_str()) : 0;
}

int newestSaveSlot(int first, int last, int kind) {
  int newest = -1;
  uint64_t newestTime = 0;
  for (int slot = first; slot <= last; ++slot) {
    const uint64_t t = saveSlotTime(slot, kind);
    // The strict ">" keeps the lower slot on a tie and never picks a time of 0, so -1 remains when
    // no slot has a file.
    if (t > newestTime) newest = slot, newestTime = t;
    if (slot == last) break;  // last may be INT_MAX
  }
  return newest;
}

std::string formatSaveTime(uint64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local = {};
  localtime_r(&seconds, &local);
  char text[64];
  // tm_year counts from 1900 and tm_mon from 0, so a tm_mon of 0 prints as "01".
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}
