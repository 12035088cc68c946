// Test plug-in for the Squirrel host: it links the Squirrel library and, at load, adds to
// the engine's VM a function, an integer constant, a class whose methods check their
// parameters and an empty class.
#include <cstdio>

#include "plugins/engine_plugin.h"
#include "squirrel.h"

namespace {

SQInteger plugAdd(HSQUIRRELVM v) {
  SQInteger a = 0, b = 0;
  sq_getinteger(v, 2, &a);
  sq_getinteger(v, 3, &b);
  sq_pushinteger(v, a + b);
  return 1;
}

SQInteger plugTwice(HSQUIRRELVM v) {
  SQInteger a = 0;
  sq_getinteger(v, 2, &a);
  sq_pushinteger(v, a * 2);
  return 1;
}

SQInteger plugName(HSQUIRRELVM v) {
  sq_pushstring(v, "plug", -1);
  return 1;
}

const EngineSquirrelMember kPlugMembers[] = {
    {"twice", plugTwice, 2, ".i"},
    {"name", plugName, 1, "x"},
    {nullptr, nullptr, 0, nullptr},
};
const EngineSquirrelMember kNoMembers[] = {{nullptr, nullptr, 0, nullptr}};

__attribute__((constructor)) void onLoad() {
  void* vm = nullptr;
  getVMSquirrel(&vm);
  if (!vm) {
    std::printf("squirrel_plugin: no VM\n");
    return;
  }
  HSQUIRRELVM v = static_cast<HSQUIRRELVM>(vm);
  sq_register_func(v, "plug_add", plugAdd);
  sq_const_int(v, "PLUG_SEVEN", 7);
  sq_register_class(v, "Plug", kPlugMembers);
  sq_register_class(v, "Empty", kNoMembers);
}

}  // namespace
