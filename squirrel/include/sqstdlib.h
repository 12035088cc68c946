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

/* regular expressions */
typedef struct SQRex SQRex;
typedef struct {
  const SQChar *begin;
  SQInteger len;
} SQRexMatch;
SQRex *sqstd_rex_compile(const SQChar *pattern, const SQChar **error);
void sqstd_rex_free(SQRex *exp);
SQBool sqstd_rex_match(SQRex *exp, const SQChar *text);
SQBool sqstd_rex_search(SQRex *exp, const SQChar *text, const SQChar **out_begin, const SQChar **out_end);
SQBool sqstd_rex_searchrange(SQRex *exp, const SQChar *text_begin, const SQChar *text_end,
                             const SQChar **out_begin, const SQChar **out_end);
SQInteger sqstd_rex_getsubexpcount(SQRex *exp);
SQBool sqstd_rex_getsubexp(SQRex *exp, SQInteger n, SQRexMatch *subexp);
// The work one match or search may do before it gives up as too complex (5,000,000,000 steps
// unless set; 0 sets that again) beyond what its pattern may take at each byte of its text (16
// steps and 2 for each node of the compiled pattern, at most 1,024 in all).
void sqstd_rex_setstepbudget(SQInteger steps);
// Asked every so many steps of a long match or search, with the VM of the script whose regexp
// runs it (null when called through the functions above): a true answer stops the match, and
// the script's call raises an error. None unless the host sets one (the engine's quit).
typedef SQBool (*SQREXSTOPHOOK)(HSQUIRRELVM v);
void sqstd_rex_setstophook(SQREXSTOPHOOK hook);
SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger *outlen, SQChar **output);

/* blobs */
SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size);
SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer *ptr);
SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx);

/* rand() and srand() use the host's generator when it sets one; else each VM has the run-time
   library's own (state x 214013 + 2531011, seeded 1) */
typedef void (*SQRANDSEEDHOOK)(SQUnsignedInteger seed);
typedef SQInteger (*SQRANDHOOK)(void);
void sqstd_setrandomhooks(HSQUIRRELVM v, SQRANDSEEDHOOK seed, SQRANDHOOK next);

/* files */
typedef void *SQFILE;
SQRESULT sqstd_createfile(HSQUIRRELVM v, SQFILE file, SQBool own);
SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQFILE *file);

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
