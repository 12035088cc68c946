// The Squirrel implementations of the accessor table: argument i of a command body is
// stack position i + 1 (position 1 is the call's environment object), results are pushed.
#include <cstdint>

#include "script/core/error_report.h"
#include "script/core/line_loop.h"
#include "script/host/language_messages.h"
#include "script/squirrel/squirrel_host.h"
#include "script/squirrel/squirrel_host_internal.h"

namespace {

inline HSQUIRRELVM sqvm(void* vm) { return static_cast<HSQUIRRELVM>(vm); }

// Stack position of argument i, or 0 when the call has no such argument.
SQInteger argPosition(void* vm, int i) {
  if (i < 1 || i + 1 > sq_gettop(sqvm(vm))) return 0;
  return i + 1;
}

int countArgsSquirrel(void* vm) { return sq_gettop(sqvm(vm)) - 1; }
int countArgsWith1Squirrel(void* vm) { return sq_gettop(sqvm(vm)); }
int countArgsWith2Squirrel(void* vm) { return sq_gettop(sqvm(vm)) + 1; }
int countArgsWith3Squirrel(void* vm) { return sq_gettop(sqvm(vm)) + 2; }
int countArgsWith4Squirrel(void* vm) { return sq_gettop(sqvm(vm)) + 3; }
int countArgsWith5Squirrel(void* vm) { return sq_gettop(sqvm(vm)) + 4; }
int countArgsWith6Squirrel(void* vm) { return sq_gettop(sqvm(vm)) + 5; }
int countArgsWith7Squirrel(void* vm) { return sq_gettop(sqvm(vm)) + 6; }

int getArgTypeSquirrel(void* vm, int i) {
  SQInteger at = argPosition(vm, i);
  return at ? static_cast<int>(sq_gettype(sqvm(vm), at)) : static_cast<int>(OT_NULL);
}

// A missing or non-numeric argument reads as 0, as under Lua.
int32_t getArgIntSquirrel(void* vm, int i) {
  SQInteger at = argPosition(vm, i);
  SQInteger value = 0;
  if (!at || SQ_FAILED(sq_getinteger(sqvm(vm), at, &value))) return 0;
  return value;
}
int64_t getArgInt64Squirrel(void* vm, int i) { return getArgIntSquirrel(vm, i); }

float getArgFloatSquirrel(void* vm, int i) {
  SQInteger at = argPosition(vm, i);
  SQFloat value = 0;
  if (!at || SQ_FAILED(sq_getfloat(sqvm(vm), at, &value))) return 0;
  return value;
}
double getArgDoubleSquirrel(void* vm, int i) { return getArgFloatSquirrel(vm, i); }

// A text argument that is not a string (a number, null, a table, a missing argument) is
// reported and read as the empty text, so a body never gets a null text.
const char* getArgBytesSquirrel(void* vm, int i, size_t* length) {
  SQInteger at = argPosition(vm, i);
  const SQChar* s = nullptr;
  size_t n = 0;
  if (at && SQ_SUCCEEDED(sq_getstring(sqvm(vm), at, &s))) {
    n = static_cast<size_t>(sq_getsize(sqvm(vm), at));
  } else {
    errorc(kBadArgumentType, 1);
    s = "";
  }
  if (length) *length = n;
  return s;
}

const char* getArgStringSquirrel(void* vm, int i) { return getArgBytesSquirrel(vm, i, nullptr); }

void popValuesSquirrel(void*, int) {}

void returnIntSquirrel(void* vm, int, int32_t value) { sq_pushinteger(sqvm(vm), value); }
void returnStringSquirrel(void* vm, int, const char* text) { sq_pushstring(sqvm(vm), text ? text : "", -1); }
void returnBytesSquirrel(void* vm, int, const char* bytes, size_t length) {
  sq_pushstring(sqvm(vm), bytes ? bytes : "", bytes ? static_cast<SQInteger>(length) : 0);
}
void returnNilSquirrel(void* vm) { sq_pushnull(sqvm(vm)); }
void newResultListSquirrel(void* vm) { sq_newarray(sqvm(vm), 0); }

// The value on top joins the array below it; the index is ignored (values come in order).
void appendToArraySquirrel(void* vm) {
  HSQUIRRELVM v = sqvm(vm);
  if (sq_gettop(v) >= 2 && sq_gettype(v, -2) == OT_ARRAY) sq_arrayappend(v, -2);
}
void setListItemSquirrel(void* vm, int) { appendToArraySquirrel(vm); }

// The VM cannot be closed under the Squirrel code that called end: the quit request is
// set now, and the VM is closed once control has left Squirrel.
void endScriptSquirrel(void*) {
  requestSquirrelClose();
  g_quitRequest = 1;
}

}  // namespace

void switchHostToSquirrel(HSQUIRRELVM vm) {
  ScriptHostTable& h = g_scriptHost;
  h.countArgs = countArgsSquirrel;
  h.countArgsWith1 = countArgsWith1Squirrel;
  h.countArgsWith2 = countArgsWith2Squirrel;
  h.countArgsWith3 = countArgsWith3Squirrel;
  h.countArgsWith4 = countArgsWith4Squirrel;
  h.countArgsWith5 = countArgsWith5Squirrel;
  h.countArgsWith6 = countArgsWith6Squirrel;
  h.countArgsWith7 = countArgsWith7Squirrel;
  h.getArgType = getArgTypeSquirrel;
  h.isIntVariableArg = acceptAnyVariableArg;
  h.isStringVariableArg = acceptAnyVariableArg;
  h.getArgInt = getArgIntSquirrel;
  h.getArgInt64 = getArgInt64Squirrel;
  h.getArgFloat = getArgFloatSquirrel;
  h.getArgDouble = getArgDoubleSquirrel;
  h.getArgString = getArgStringSquirrel;
  h.getArgBytes = getArgBytesSquirrel;
  h.popValues = popValuesSquirrel;
  h.returnInt = returnIntSquirrel;
  h.returnString = returnStringSquirrel;
  h.returnBytes = returnBytesSquirrel;
  h.returnNil = returnNilSquirrel;
  h.newResultList = newResultListSquirrel;
  h.setListItem = setListItemSquirrel;
  h.appendResult = appendToArraySquirrel;
  h.endScript = endScriptSquirrel;
  h.intTypeId = OT_INTEGER;
  h.floatTypeId = OT_FLOAT;
  h.stringTypeId = OT_STRING;
  h.currentVm = vm;
  h.hostKind = kHostSquirrel;
}
