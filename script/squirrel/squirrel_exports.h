// Functions plug-in libraries call to extend a Squirrel VM: a function or an integer
// constant in the root table, a native class with checked parameters.
#pragma once
#include "squirrel.h"

// One member of a class given to sq_register_class; an entry with a null name ends the
// array. 32 bytes on 64-bit.
struct SquirrelClassMember {
  const char* name;
  SQFUNCTION function;
  int paramCount;        // as sq_setparamscheck takes it
  const char* typeMask;  // idem (may be null)
};

extern "C" {
// name becomes a root-table function calling function (no free variables).
void sq_register_func(HSQUIRRELVM vm, const char* name, SQFUNCTION function);
// An integer constant: in the constant table while no script runs, else a slot of the
// running call's environment (stack position 1), which compiled code can reach.
void sq_const_int(HSQUIRRELVM vm, const char* name, int value);
// A root-table class named name (type tag: the name pointer) with members' functions.
void sq_register_class(HSQUIRRELVM vm, const char* name, const SquirrelClassMember* members);
}
