// Argument cells and the accessor table through which every command body reads its
// arguments and delivers its results, whichever script language called it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One evaluated argument or expression value.
struct ScriptArgCell {
  std::string text;   // the value's text form (empty for a number)
  double number = 0;  // the value as a number (0 for a plain string)
  int32_t type = -1;  // 0 number, 1 string, -1 invalid (an empty argument)
};

// The argument record of one own-script command call: the raw pieces of the argument
// text (split at "," outside quotes, trimmed) and piece k evaluated into cell k.
struct ScriptArgs {
  std::vector<std::string> pieces;
  std::vector<ScriptArgCell> cells;
};

enum ScriptHostKind : int32_t { kHostOwnScript = 1, kHostLua = 2, kHostSquirrel = 3 };

// Argument and result positions count from 1. "vm" is the VM handle the body was given:
// the ScriptArgs of the own script, the Lua state or the Squirrel VM.
struct ScriptHostTable {
  int (*countArgs)(void* vm);
  // Argument count of a command that delivers 1..7 results: the own script passes its
  // result variables as arguments, Lua and Squirrel add 1..7 to their count.
  int (*countArgsWith1)(void* vm);
  int (*countArgsWith2)(void* vm);
  int (*countArgsWith3)(void* vm);
  int (*countArgsWith4)(void* vm);
  int (*countArgsWith5)(void* vm);
  int (*countArgsWith6)(void* vm);
  int (*countArgsWith7)(void* vm);
  int (*getArgType)(void* vm, int i);  // compare with intTypeId / floatTypeId / stringTypeId
  int (*isIntVariableArg)(void* vm, int i);
  int (*isStringVariableArg)(void* vm, int i);
  int32_t (*getArgInt)(void* vm, int i);  // truncated toward zero
  int64_t (*getArgInt64)(void* vm, int i);
  float (*getArgFloat)(void* vm, int i);
  double (*getArgDouble)(void* vm, int i);
  const char* (*getArgString)(void* vm, int i);  // zero-terminated, valid until the body returns
  const char* (*getArgBytes)(void* vm, int i, size_t* length);
  void (*popValues)(void* vm, int n);
  void (*returnInt)(void* vm, int i, int32_t value);
  void (*returnString)(void* vm, int i, const char* text);
  void (*returnBytes)(void* vm, int i, const char* bytes, size_t length);
  void (*returnNil)(void* vm);
  void (*newResultList)(void* vm);
  void (*setListItem)(void* vm, int i);
  void (*appendResult)(void* vm);
  void (*endScript)(void* vm);
  int32_t intTypeId;
  int32_t floatTypeId;
  int32_t stringTypeId;
  void* currentVm;  // the running Lua state or Squirrel VM; null for the own script
  ScriptHostKind hostKind;
};

// The one accessor table; holds the own script's implementations at process start.
extern ScriptHostTable g_scriptHost;

// Argument i of the running command as an integer, through the running language.
int32_t argInt(void* vm, int i);

// Splits `text` at "," outside quotes and evaluates every piece, in order.
void parseScriptArgs(ScriptArgs& out, const char* text, size_t length);
// The same split and evaluation without keeping the pieces.
std::vector<ScriptArgCell> evalArgCells(const char* text, size_t length);
// Evaluates already split pieces, in order.
std::vector<ScriptArgCell> evalArgPieces(const std::vector<std::string>& pieces);

// Puts the own script's implementations back into every slot (type ids 0, 0, 1,
// no current VM, host kind 1). The Lua and Squirrel hosts call it when control returns.
void switchHostToOwn();

// Puts back the accessors saved before a Lua or Squirrel call took over: the own
// script's through switchHostToOwn, another language's as they were.
void restoreHost(const ScriptHostTable& saved);

// Answers 1 for any argument: the Lua and Squirrel hosts install it in
// isIntVariableArg and isStringVariableArg, since they push results instead.
int acceptAnyVariableArg(void* vm, int i);

// The own script's implementations (vm is a ScriptArgs*). An index past the cells reads
// as an invalid cell (0, ""); a result position that names no variable of the right kind
// is reported and stores nothing.
int countArgsOwn(void* vm);
int getArgTypeOwn(void* vm, int i);
int isIntVariableArgOwn(void* vm, int i);
int isStringVariableArgOwn(void* vm, int i);
int32_t getArgIntOwn(void* vm, int i);
int64_t getArgInt64Own(void* vm, int i);
float getArgFloatOwn(void* vm, int i);
double getArgDoubleOwn(void* vm, int i);
const char* getArgStringOwn(void* vm, int i);
const char* getArgBytesOwn(void* vm, int i, size_t* length);
void popValuesOwn(void* vm, int n);
void returnIntOwn(void* vm, int i, int32_t value);
void returnStringOwn(void* vm, int i, const char* text);
void returnBytesOwn(void* vm, int i, const char* bytes, size_t length);
void returnNilOwn(void* vm);
void newResultListOwn(void* vm);
void setListItemOwn(void* vm, int i);
void appendResultOwn(void* vm);
void endScriptOwn(void* vm);

// Truncation toward zero to a signed 32-bit integer; NaN and values outside the range
// give -2147483648 (the rule for every number used where an integer is needed).
inline int32_t truncateToInt32(double value) {
  if (value > -2147483649.0 && value < 2147483648.0) return static_cast<int32_t>(value);
  return INT32_MIN;
}
