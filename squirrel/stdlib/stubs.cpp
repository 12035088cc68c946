// Libraries not written yet register nothing.
#include "sqstdlib.h"

// Each of these returns SQ_OK without touching the stack, so registering one reports success and
// adds no functions.
SQRESULT sqstd_register_iolib(HSQUIRRELVM) { return SQ_OK; }
SQRESULT sqstd_register_bloblib(HSQUIRRELVM) { return SQ_OK; }
SQRESULT sqstd_register_mathlib(HSQUIRRELVM) { return SQ_OK; }
SQRESULT sqstd_register_systemlib(HSQUIRRELVM) { return SQ_OK; }
SQRESULT sqstd_register_stringlib(HSQUIRRELVM) { return SQ_OK; }
