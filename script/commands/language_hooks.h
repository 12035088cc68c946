// The statements and helpers that hand control to Lua or Squirrel (funcLua, funcSqu,
// execLua, execSqu). The built-in list and the helper list name them, but the language
// hosts sit above this room, so the lists reach them through one record that the script
// subsystem fills at start-up (installScriptHooks). Until then each does nothing.
#pragma once

struct LanguageHooks {
  void (*funcLua)(const char* text, int length);  // binds a Lua function as a statement
  void (*funcSqu)(const char* text, int length);  // binds a Squirrel function as a statement
  void (*execLua)(void* vm);                      // runs Lua source from Squirrel (or Lua)
  void (*execSqu)(void* vm);                      // runs Squirrel source from Lua (or Squirrel)
};

extern const LanguageHooks kDefaultLanguageHooks;
extern LanguageHooks g_languageHooks;

// The entries the lists hold: each calls its hook.
void handleFuncLuaStatement(const char* text, int length);
void handleFuncSquStatement(const char* text, int length);
void cmd_execLuaHelper(void* vm);
void cmd_execSquHelper(void* vm);
