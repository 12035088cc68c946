// Error reporting helpers: the call stack dump and the default error handlers.
#include <cstring>
#include <cstdio>
#include <string>

#include "sqstdlib.h"

namespace {

void ErrorOut(HSQUIRRELVM v, const std::string &s) {
  SQPRINTFUNCTION pf = sq_geterrorfunc(v);
  if (pf) pf(v, "%s", s.c_str());
}

std::string LocalText(HSQUIRRELVM v) {
  char buf[64];
  switch (sq_gettype(v, -1)) {
    case OT_NULL: return "NULL";
    case OT_INTEGER: {
      SQInteger i;
      sq_getinteger(v, -1, &i);
      snprintf(buf, sizeof buf, "%d", i);
      return buf;
    }
    case OT_FLOAT: {
      SQFloat f;
      sq_getfloat(v, -1, &f);
      snprintf(buf, sizeof buf, "%.14g", (double)f);
      return buf;
    }
    case OT_STRING: {
      const SQChar *s;
      sq_getstring(v, -1, &s);
      return std::string("\"") + s + "\"";
    }
    case OT_BOOL: {
      SQBool b;
      sq_getbool(v, -1, &b);
      return b ? "true" : "false";
    }
    case OT_TABLE: return "TABLE";
    case OT_ARRAY: return "ARRAY";
    case OT_CLOSURE: return "CLOSURE";
    case OT_NATIVECLOSURE: return "NATIVECLOSURE";
    case OT_GENERATOR: return "GENERATOR";
    case OT_USERPOINTER: return "USERPOINTER";
    case OT_USERDATA: return "USERDATA";
    case OT_THREAD: return "THREAD";
    case OT_CLASS: return "CLASS";
    case OT_INSTANCE: return "INSTANCE";
    case OT_WEAKREF: return "WEAKREF";
    default: return "UNKNOWN";
  }
}

// Only a string is shown as the error; any other value is "unknown".
SQInteger PrintErrorHandler(HSQUIRRELVM v) {
  std::string msg = "unknown";
  const SQChar *s;
  if (sq_gettop(v) >= 2 && SQ_SUCCEEDED(sq_getstring(v, 2, &s))) msg = s;
  ErrorOut(v, "\nAN ERROR HAS OCCURED [" + msg + "]\n");
  sqstd_printcallstack(v);
  return 0;
}

void CompileErrorHandler(HSQUIRRELVM v, const SQChar *desc, const SQChar *source, SQInteger line,
                         SQInteger column) {
  SQPRINTFUNCTION pf = sq_geterrorfunc(v);
  if (pf) pf(v, "%s line = (%d) column = (%d) : error %s\n", source, line, column, desc);
}

}  // namespace

void sqstd_printcallstack(HSQUIRRELVM v) {
  if (!sq_geterrorfunc(v)) return;
  std::string out = "\nCALLSTACK\n";
  SQStackInfos si;
  // Level 0 is the error handler itself when called from there; list every script level.
  SQInteger level = 1;
  while (SQ_SUCCEEDED(sq_stackinfos(v, level, &si))) {
    char buf[512];
    snprintf(buf, sizeof buf, "*FUNCTION [%s()] %s line [%d]\n", si.funcname, si.source, si.line);
    out += buf;
    ++level;
  }
  // The locals of the ten innermost levels only (a deep recursion would list thousands),
  // counted from level 0: from the error handler, that is its own native level and nine
  // script levels.
  out += "\nLOCALS\n";
  const SQInteger kLocalLevels = 10;
  for (SQInteger lv = 0; lv < level && lv < kLocalLevels; ++lv) {
    for (SQUnsignedInteger seq = 0;; ++seq) {
      const SQChar *name = sq_getlocal(v, (SQUnsignedInteger)lv, seq);
      if (!name) break;
      out += std::string("[") + name + "] " + LocalText(v) + "\n";
      sq_pop(v, 1);
    }
  }
  ErrorOut(v, out);
}

void sqstd_seterrorhandlers(HSQUIRRELVM v) {
  sq_setcompilererrorhandler(v, CompileErrorHandler);
  sq_newclosure(v, PrintErrorHandler, 0);
  sq_setnativeclosurename(v, -1, "printerror");
  sq_seterrorhandler(v);
}
