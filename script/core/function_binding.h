// Lua and Squirrel functions made into statements of the own script (funcLua, funcSqu).
//
// The tokenizer pre-registers every name a funcLua / funcSqu statement binds
// (preRegisterScriptFunction); the statement fills the binding when it runs. The line
// loop looks a statement name up here after the command map and the defsub routines:
//
//   if (ScriptFunctionBinding* f = findScriptFunction(crc32_hash(name)))
//     invokeScriptFunction(*f, argumentText, argumentLength);
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/unordered/unordered_map.hpp>

#include "script/core/script_host.h"

struct ScriptFunctionBinding;
struct ScriptPlace;
// Performs one call: the binding, the statement's argument text and its length.
// 1 when the call ran, 0 after a reported error.
using ScriptFunctionInvoke = int (*)(ScriptFunctionBinding& binding, const char* text, int length);

struct ScriptFunctionBinding {
  char name[16] = {};        // NUL-terminated, at most 15 bytes
  int kind = 0;              // result kind: 0 none, 1 integer, 2 string
  int32_t intResult = 0;     // last integer result
  std::string stringResult;  // last string result
  ScriptFunctionInvoke invoke = nullptr;  // null until a funcLua / funcSqu statement ran
};

// crc32_hash of the name -> binding. Node-based so that a binding keeps its address while
// a call through it registers further names. Lives for the process; nothing is removed.
using ScriptFunctionMap = boost::unordered_map<uint32_t, ScriptFunctionBinding>;
extern ScriptFunctionMap g_scriptFunctionMap;

// The binding of a statement name's CRC-32, or null.
ScriptFunctionBinding* findScriptFunction(uint32_t key);
// Inserts an empty binding for the name (cut to 15 bytes) unless its CRC-32 is present.
void preRegisterScriptFunction(const char* name, size_t length);
// Inserts or overwrites the binding of a name: name, kind and invoke set, results emptied.
ScriptFunctionBinding& bindScriptFunction(const char* name, size_t length, int kind,
                                          ScriptFunctionInvoke invoke);
// Calls binding.invoke; a name that no funcLua / funcSqu has bound yet is reported like an
// unknown command. Returns what invoke returned, 0 for the unbound name.
int invokeScriptFunction(ScriptFunctionBinding& binding, const char* text, int length);

// A language's state or VM closed after a failure takes every function it held with it;
// the report of that failure is kept (one per language) for the calls that miss them.
enum class BoundLanguage { kLua, kSquirrel };
void noteLanguageStateLost(BoundLanguage language, const std::string& report);
// Reports a bound call of a function the language does not have (fatal, at place when one
// is given): the name, the language, what the lookup raised (detail, when not empty), and
// the failure after which its state was made anew, when there was one.
void reportMissingFunction(BoundLanguage language, const char* name, const ScriptPlace* place = nullptr,
                           const std::string& detail = {});

// Arguments of a bound call, from the statement's text in the own script's comma syntax.
// With a kind other than 0 and a non-empty text the last piece names the variable that
// receives the result (an integer variable for kind 1, a string variable for kind 2) and
// the pieces before it are the call arguments; otherwise every piece is an argument and
// no variable receives the result. 1 when ready, 0 after a reported error (the result
// piece is not a variable of the right kind).
struct BoundCallArgs {
  std::vector<ScriptArgCell> cells;  // call arguments, in order
  int32_t* intVariable = nullptr;    // kind 1 result variable, or null
  std::string* stringVariable = nullptr;  // kind 2 result variable, or null
  std::string resultPiece;  // the text naming the result variable (to look it up again)
};
int prepareBoundCallArgs(BoundCallArgs& out, const char* text, size_t length, int kind);
