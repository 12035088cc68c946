// The hand-over to the language hosts, with do-nothing defaults.
#include "script/commands/language_hooks.h"

namespace {
// Both defaults ignore every argument, so each hook in the default record returns at once without
// touching the script.
void noStatement(const char*, int) {}
void noHelper(void*) {}
}  // namespace

const LanguageHooks kDefaultLanguageHooks = {noStatement, noStatement, noHelper, noHelper};
// This is a mutable copy, so installing hooks changes only this record and kDefaultLanguageHooks
// stays as it was.
LanguageHooks g_languageHooks = kDefaultLanguageHooks;

// Each entry reads g_languageHooks at call time, so hooks installed after the command lists were
// registered still take effect.
void handleFuncLuaStatement(const char* text, int length) { g_languageHooks.funcLua(text, length); }
void handleFuncSquStatement(const char* text, int length) { g_languageHooks.funcSqu(text, length); }
void cmd_execLuaHelper(void* vm) { g_languageHooks.execLua(vm); }
void cmd_execSquHelper(void* vm) { g_languageHooks.execSqu(vm); }
