// Functions plug-in libraries call to extend a Squirrel VM (exported from the executable;
// a plug-in gets the engine's VM through getVMSquirrel).
#include "script/squirrel/squirrel_exports.h"

#include "script/core/script_host.h"

extern "C" {

void sq_register_func(HSQUIRRELVM vm, const char* name, SQFUNCTION function) {
  if (!vm || !name || !function) return;
  sq_pushroottable(vm);
  sq_pushstring(vm, name, -1);
  sq_newclosure(vm, function, 0);
  sq_newslot(vm, -3, SQFalse);
  sq_pop(vm, 1);
}

void sq_const_int(HSQUIRRELVM vm, const char* name, int value) {
  if (!vm || !name) return;
  sq_pushconsttable(vm);
  sq_pushstring(vm, name, -1);
  sq_pushinteger(vm, value);
  // While a script runs, code already compiled would never see a new constant: the value
  // becomes a slot of the running call's environment instead.
  sq_newslot(vm, g_scriptHost.currentVm && sq_gettop(vm) > 1 ? 1 : -3, SQFalse);
  sq_pop(vm, 1);
}

void sq_register_class(HSQUIRRELVM vm, const char* name, const SquirrelClassMember* members) {
  if (!vm || !name) return;
  sq_pushroottable(vm);
  sq_pushstring(vm, name, -1);
  sq_newclass(vm, SQFalse);
  sq_settypetag(vm, -1, const_cast<char*>(name));
  for (const SquirrelClassMember* m = members; m && m->name; ++m) {
    sq_pushstring(vm, m->name, -1);
    sq_newclosure(vm, m->function, 0);
    sq_setparamscheck(vm, m->paramCount, m->typeMask);
    sq_setnativeclosurename(vm, -1, m->name);
    sq_newslot(vm, -3, SQFalse);
  }
  sq_newslot(vm, -3, SQFalse);
  sq_pop(vm, 1);
}

}  // extern "C"
