// The save commands: makeSave, clearSave, saveSave, loadSave, loadSaveText, deleteSave,
// existSave, getSaveNew, getSaveTime, getSaveProtect, setSaveProtect, getSaveText,
// setSaveText, setSaveFlag, pushSave and popSave.
#include "persist/save_commands.h"

#include <string>

#include "persist/persist_texts.h"
#include "persist/save_format.h"
#include "persist/save_slots.h"
#include "persist/save_stack.h"
#include "persist/save_state.h"
#include "settings/settings.h"
#include "runtime/files.h"
#include "runtime/keyvalue.h"
#include "script/script.h"

namespace {

// Valid slots run from 0 to one below the length of g_saveProtect; negative slots fail too.
bool protectableSlot(int32_t slot) { return slot >= 0 && slot < static_cast<int32_t>(std::size(g_saveProtect)); }

}  // namespace

void cmd_makeSave(void*) {
  setCommandName("makeSave");
  buildSaveState();
}

void cmd_clearSave(void*) {
  setCommandName("clearSave");
  // Only the built state text is emptied; this command touches no slot file.
  g_saveStateText.clear();
}

// Script arguments are numbered from 1; slot arguments 1 and 2 are passed to writeSaveSlot as they
// are.
void cmd_saveSave(void* vm) {
  setCommandName("saveSave");
  writeSaveSlot(argInt(vm, 1), argInt(vm, 2));
}

void cmd_loadSave(void* vm) {
  setCommandName("loadSave");
  std::string text;
  KeyValueViews current;
  // The state stack is loaded only when the read and its check succeed, and current, filled by
  // that read, is passed along with the text.
  if (readCheckedSaveSlot(argInt(vm, 1), argInt(vm, 2), text, current))
    loadStateStack(text.data(), text.size(), 0, &current);
}

void cmd_loadSaveText(void* vm) {
  setCommandName("loadSaveText");
  std::string text;
  // A failed read returns nothing to the script. splitSaveContainer always returns at least one
  // piece, so taking its last is valid even for an empty file.
  if (!readSaveSlot(argInt(vm, 1), argInt(vm, 2), text)) return;
  // The comment is the current state's, the last of the container.
  const std::string_view current = splitSaveContainer(text).back();
  KeyValueViews lines;
  parseKeyValueViews(lines, current.data(), current.size());
  const std::span<const std::string_view> comment = valuesOf(lines, "Comment");
  if (comment.empty()) {
    errorc(kSaveNoComment, 1);
    return;
  }
  // Only the first Comment value is returned, decoded when the state marks its texts as escaped.
  const std::string first = saveTextsEscaped(lines) ? decodeSaveText(comment[0]) : std::string(comment[0]);
  g_scriptHost.returnString(vm, 3, first.c_str());
}

void cmd_deleteSave(void* vm) {
  setCommandName("deleteSave");
  const std::string path = saveSlotPath(argInt(vm, 1), argInt(vm, 2));
  // The && stops early, so removal is tried only when the path is of kind 0, and 1 is returned
  // only if the removal also succeeds.
  g_scriptHost.returnInt(vm, 3, getPathKind(path.c_str()) == 0 && removeFile(path.c_str()) ? 1 : 0);
}

void cmd_existSave(void* vm) {
  setCommandName("existSave");
  const std::string path = saveSlotPath(argInt(vm, 1), argInt(vm, 2));
  g_scriptHost.returnInt(vm, 3, getPathKind(path.c_str()) == 0 ? 1 : 0);
}

void cmd_getSaveNew(void* vm) {
  setCommandName("getSaveNew");
  // The result goes into argument 4, after the three inputs.
  g_scriptHost.returnInt(vm, 4, newestSaveSlot(argInt(vm, 1), argInt(vm, 2), argInt(vm, 3)));
}

void cmd_getSaveTime(void* vm) {
  setCommandName("getSaveTime");
  const std::string text = formatSaveTime(saveSlotTime(argInt(vm, 1), argInt(vm, 2)));
  g_scriptHost.returnString(vm, 3, text.c_str());
}

// Protection outside slots 0-99 reads 0 and changes nothing.
void cmd_getSaveProtect(void* vm) {
  setCommandName("getSaveProtect");
  const int32_t slot = argInt(vm, 1);
  g_scriptHost.returnInt(vm, 2, protectableSlot(slot) && g_saveProtect[slot] ? 1 : 0);
}

void cmd_setSaveProtect(void* vm) {
  setCommandName("setSaveProtect");
  const int32_t slot = argInt(vm, 1), mode = argInt(vm, 2);
  if (!protectableSlot(slot)) return;
  // Mode 0 clears, mode 1 sets, and any other value toggles the slot's protection.
  g_saveProtect[slot] = mode == 0 ? 0 : mode == 1 ? 1 : (g_saveProtect[slot] ? 0 : 1);
}

void cmd_getSaveText(void* vm) {
  setCommandName("getSaveText");
  g_scriptHost.returnString(vm, 1, g_saveComment.c_str());
}

void cmd_setSaveText(void* vm) {
  setCommandName("setSaveText");
  size_t length = 0;
  const char* text = g_scriptHost.getArgBytes(vm, 1, &length);
  // A null argument stores an empty comment.
  g_saveComment.assign(text ? text : "", text ? length : 0);
}

void cmd_setSaveFlag(void* vm) {
  setCommandName("setSaveFlag");
  g_saveFlag = argInt(vm, 1);
}

void cmd_pushSave(void* vm) {
  setCommandName("pushSave");
  size_t length = 0;
  // The label is optional: with fewer than two arguments it is null with length 0.
  const char* label = g_scriptHost.countArgs(vm) >= 2 ? g_scriptHost.getArgBytes(vm, 2, &length) : nullptr;
  pushSaveState(argInt(vm, 1), label, label ? length : 0);
}

void cmd_popSave(void* vm) {
  setCommandName("popSave");
  const int32_t n = argInt(vm, 1);
  // A failed pop is reported with the count it was asked for.
  if (!popSaveState(n)) errorc("popSave " + std::to_string(n), 0);
}
