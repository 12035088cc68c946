// The built-in commands of the own script language, in registration order. They are
// never Lua or Squirrel globals; the engine commands are listed in app/command_registry.cpp.
#include "script/commands/builtin_commands.h"

#include "script/commands/console_commands.h"
#include "script/commands/dialog_commands.h"
#include "script/commands/file_commands.h"
#include "script/commands/file_io_commands.h"
#include "script/commands/language_hooks.h"
#include "script/commands/plugin_commands.h"
#include "script/commands/regexp_commands.h"
#include "script/commands/string_commands.h"
#include "script/commands/text_buffer.h"
#include "script/commands/time_commands.h"
#include "script/commands/variable_commands.h"
#include "script/core/assignment.h"
#include "script/core/control_flow.h"
#include "script/core/line_loop.h"
#include "script/core/subroutines.h"
#include "script/host/command_table.h"

namespace {

// Built-in commands of the own script language (never Lua or Squirrel globals).
constexpr CommandEntry kBuiltinCommands[] = {
    command<cmd_console>("console"),
    command<cmd_print>("print"),
    command<cmd_error>("error"),
    command<cmd_confirm>("confirm", 1, 1),
    command<cmd_inform>("inform"),
    command<cmd_end>("end"),
    command<cmd_itos16>("itos16", 1, 1),
    command<cmd_stoi16>("stoi16", 1, 1),
    command<cmd_count>("count", 1, 1),
    command<cmd_countU>("countU", 1, 1),
    command<cmd_regexp_create>("regexp_create"),
    command<cmd_regexp_count>("regexp_count", 1, 1),
    command<cmd_regexp_replace>("regexp_replace", 1, 1),
    command<cmd_regexp_trans>("regexp_trans", 1, 1),
    command<cmd_getParentFolderName>("getParentFolderName", 1, 1),
    command<cmd_getBaseName>("getBaseName", 1, 1),
    command<cmd_getExtensionName>("getExtensionName", 1, 1),
    command<cmd_getFileName>("getFileName", 1, 1),
    command<cmd_loadFile>("loadFile", 1, 1),
    command<cmd_saveFile>("saveFile"),
    command<cmd_existFile>("existFile", 1, 1),
    command<cmd_copyFile>("copyFile", 1, 1),
    command<cmd_moveFile>("moveFile", 1, 1),
    command<cmd_deleteFile>("deleteFile", 1, 1),
    command<cmd_getLocalTime>("getLocalTime", 6, 1),
    command<cmd_getLocalTime2>("getLocalTime2", 6, 1),
    command<cmd_getWeek>("getWeek", 1, 1),
    command<cmd_loadLibrary>("loadLibrary"),
    command<cmd_freeLibrary>("freeLibrary"),
    textCommand("int", handleInt),
    textCommand("string", handleString),
    textCommand("variableExist", handleVariableExist),
    textCommand("variableErase", handleVariableErase),
    textCommand("cal", handleCal),
    ownScriptCommand<cmd_rand>("rand"),
    ownScriptCommand<cmd_len>("len"),
    ownScriptCommand<cmd_mid>("mid"),
    textCommand("upper", handleUpper),
    textCommand("lower", handleLower),
    ownScriptCommand<cmd_kana>("kana"),
    command<cmd_match>("match", 1, 1),
    customCommand("split", handleSplit, cmd_split, 1, 1),
    customCommand("splitU", handleSplitU, cmd_splitU, 1, 1),
    customCommand("regexp_match", handleRegexpMatch, cmd_regexp_match, 1, 1),
    customCommand("regexp_split", handleRegexpSplit, cmd_regexp_split, 1, 1),
    ownScriptCommand<cmd_setFileList>("setFileList"),
    customCommand("getFileList", handleGetFileList, cmd_getFileList, 1, 1),
    ownScriptCommand<cmd_loadText>("loadText"),
    ownScriptCommand<cmd_saveText>("saveText"),
    ownScriptCommand<cmd_getText>("getText"),
    ownScriptCommand<cmd_setText>("setText"),
    ownScriptCommand<cmd_insertText>("insertText"),
    ownScriptCommand<cmd_addText>("addText"),
    ownScriptCommand<cmd_sortText>("sortText"),
    ownScriptCommand<cmd_clearText>("clearText"),
    textCommand("for", handleFor),
    textCommand("next", handleNext),
    textCommand("break", handleBreak),
    textCommand("continue", handleContinue),
    textCommand("if", handleIf),
    textCommand("elseif", handleElseif),
    textCommand("else", handleElse),
    textCommand("defsub", handleDefsub),
    textCommand("undefsub", handleUndefsub),
    textCommand("getParam", handleGetParam),
    textCommand("goto", handleGoto),
    textCommand("gosub", handleGosub),
    textCommand("return", handleReturn),
    textCommand("labelExist", handleLabelExist),
    textCommand("funcLua", handleFuncLuaStatement),
    textCommand("funcSqu", handleFuncSquStatement),
    {},  // end of the list
};

}  // namespace

// Lists every entry of kBuiltinCommands except the last one, the empty {} record that closes the
// array. Callers therefore only iterate real commands and never meet an entry without a name or
// handler. The span points into the constant array itself, so it stays valid for the whole run and
// nothing is copied.
std::span<const CommandEntry> builtinCommands() {
  // std::size also counts the closing {} record. With N commands listed plus the terminator it
  // gives N + 1, and the span holds N. A new entry must go before the terminator, or this minus
  // one cuts off the new entry instead of the terminator.
  return {kBuiltinCommands, std::size(kBuiltinCommands) - 1};
}

// Registers the built-in list and nothing else, so the engine commands can be left out by calling
// this instead of registerCommands.
void registerBuiltinCommands(CommandMap& map) {
  // Only each entry's name and handler reach registerCommand, in array order, so the map gets the
  // commands in the same order as the list. Any other values the entry holds stay in the list.
  for (const CommandEntry& entry : builtinCommands()) registerCommand(map, entry.name, entry.handler);
}

// Fills one map with both command sets through the same registerCommand call, so the built-in and
// engine commands are looked up in the same place.
void registerCommands(CommandMap& map) {
  // The built-ins are registered before any engine command. If a name appears in both lists,
  // registerCommand receives it twice, and the engine entry comes second.
  registerBuiltinCommands(map);
  // engineCommands() supplies its own list. Each of its entries is registered exactly as the
  // built-ins are, by name and handler.
  for (const CommandEntry& entry : engineCommands()) registerCommand(map, entry.name, entry.handler);
}
