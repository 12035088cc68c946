/* Standard libraries of our Squirrel implementation: io, blob, math, system, string and the
   error reporting helpers. */
#ifndef SQSTDLIB_H
#define SQSTDLIB_H

#include "squirrel.h"

#ifdef __cplusplus
extern "C" {
#endif

/* error reporting */
void sqstd_seterrorhandlers(HSQUIRRELVM v);
void sqstd_printcallstack(HSQUIRRELVM v);

/* libraries, registered in the table on top of the stack */
SQRESULT sqstd_register_iolib(HSQUIRRELVM v);
SQRESULT sqstd_register_bloblib(HSQUIRRELVM v);
SQRESULT sqstd_register_mathlib(HSQUIRRELVM v);
SQRESULT sqstd_register_systemlib(HSQUIRRELVM v);
SQRESULT sqstd_register_stringlib(HSQUIRRELVM v);

/* scripts from files; files open through the host's hook when one is set */
typedef void *(*SQFILEOPENHOOK)(const SQChar *path, const SQChar *mode);
void sqstd_setfileopenhook(HSQUIRRELVM v, SQFILEOPENHOOK hook);
SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar *filename, SQBool printerror);
SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar *filename, SQBool retval, SQBool printerror);
SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar *filename);

#ifdef __cplusplus
}
#endif
#endif
