// The math library.
#include <cstring>
#include <cmath>
#include <cstdlib>

#include "sqstdlib.h"

namespace {

// The result is 0 when sq_getfloat leaves f unset, because f starts at 0.
SQFloat F(HSQUIRRELVM v, SQInteger i) {
  SQFloat f = 0;
  sq_getfloat(v, i, &f);
  return f;
}

// Argument 1 is the implicit 'this', so each generated function reads its number from index 2 and
// returns 1 to say one value was pushed.
#define FLOAT_FN1(name, expr)             \
  SQInteger math_##name(HSQUIRRELVM v) {  \
    SQFloat x = F(v, 2);                  \
    sq_pushfloat(v, (SQFloat)(expr));     \
    return 1;                             \
  }
FLOAT_FN1(sqrt, sqrt(x))
FLOAT_FN1(sin, sin(x))
FLOAT_FN1(cos, cos(x))
FLOAT_FN1(asin, asin(x))
FLOAT_FN1(acos, acos(x))
FLOAT_FN1(log, log(x))
FLOAT_FN1(log10, log10(x))
FLOAT_FN1(tan, tan(x))
FLOAT_FN1(atan, atan(x))
FLOAT_FN1(exp, exp(x))
FLOAT_FN1(floor, floor(x))
FLOAT_FN1(ceil, ceil(x))
FLOAT_FN1(fabs, fabs(x))
#undef FLOAT_FN1

SQInteger math_atan2(HSQUIRRELVM v) {
  // Argument 2 is the y and argument 3 the x of atan2(y, x).
  sq_pushfloat(v, (SQFloat)atan2(F(v, 2), F(v, 3)));
  return 1;
}
SQInteger math_pow(HSQUIRRELVM v) {
  sq_pushfloat(v, (SQFloat)pow(F(v, 2), F(v, 3)));
  return 1;
}
SQInteger math_abs(HSQUIRRELVM v) {
  SQInteger n;
  sq_getinteger(v, 2, &n);
  // The negation runs on the unsigned type so that no signed overflow occurs; the most negative
  // integer wraps back to itself.
  sq_pushinteger(v, n < 0 ? (SQInteger)(0u - (SQUnsignedInteger)n) : n);
  return 1;
}

// The generator lives in the VM's registry so that VMs stay independent.
const char kRandomKey[] = "std_random";
struct RandomState {
  SQUnsignedInteger seed;
  SQRANDSEEDHOOK seedhook;
  SQRANDHOOK randhook;
};
// The state is created on the first call, seeded with 1 and given no hooks, and it stays owned by
// the registry. After a failed lookup only the registry is left on the stack, so the key is pushed
// again and the new slot is set at -3.
RandomState *Random(HSQUIRRELVM v) {
  sq_pushregistrytable(v);
  sq_pushstring(v, kRandomKey, -1);
  SQUserPointer p = nullptr;
  if (SQ_SUCCEEDED(sq_rawget(v, -2))) {
    sq_getuserdata(v, -1, &p, nullptr);
    sq_pop(v, 2);
    return static_cast<RandomState *>(p);
  }
  sq_pushstring(v, kRandomKey, -1);
  p = sq_newuserdata(v, sizeof(RandomState));
  *static_cast<RandomState *>(p) = RandomState{1, nullptr, nullptr};
  sq_rawset(v, -3);
  sq_pop(v, 1);
  return static_cast<RandomState *>(p);
}
SQInteger math_srand(HSQUIRRELVM v) {
  SQInteger s;
  sq_getinteger(v, 2, &s);
  RandomState *r = Random(v);
  // While a seed hook is installed, the seed goes only to the hook and the stored seed is left as
  // it was.
  if (r->seedhook) r->seedhook((SQUnsignedInteger)s);
  else r->seed = (SQUnsignedInteger)s;
  return 0;
}
SQInteger math_rand(HSQUIRRELVM v) {
  RandomState *r = Random(v);
  if (r->randhook) {
    sq_pushinteger(v, r->randhook());
    return 1;
  }
  // Bits 16 to 30 give 0 to 0x7FFF, the RAND_MAX below. From seed 1 the next value is
  // 1*214013+2531011 = 2745024, and 2745024 >> 16 gives 41.
  r->seed = r->seed * 214013u + 2531011u;
  sq_pushinteger(v, (SQInteger)((r->seed >> 16) & 0x7FFF));
  return 1;
}

// The parameter counts include 'this', so 2 with ".n" means one number.
const SQRegFunction kMathFuncs[] = {
    {"sqrt", math_sqrt, 2, ".n"},   {"sin", math_sin, 2, ".n"},     {"cos", math_cos, 2, ".n"},
    {"asin", math_asin, 2, ".n"},   {"acos", math_acos, 2, ".n"},   {"log", math_log, 2, ".n"},
    {"log10", math_log10, 2, ".n"}, {"tan", math_tan, 2, ".n"},     {"atan", math_atan, 2, ".n"},
    {"atan2", math_atan2, 3, ".nn"}, {"pow", math_pow, 3, ".nn"},   {"floor", math_floor, 2, ".n"},
    {"ceil", math_ceil, 2, ".n"},   {"exp", math_exp, 2, ".n"},     {"srand", math_srand, 2, ".n"},
    {"rand", math_rand, 1, nullptr}, {"fabs", math_fabs, 2, ".n"},  {"abs", math_abs, 2, ".n"},
};

}  // namespace

void RegisterFunctions(HSQUIRRELVM v, const SQRegFunction *funcs, size_t n);

void sqstd_setrandomhooks(HSQUIRRELVM v, SQRANDSEEDHOOK seed, SQRANDHOOK next) {
  RandomState *r = Random(v);
  r->seedhook = seed;
  r->randhook = next;
}

SQRESULT sqstd_register_mathlib(HSQUIRRELVM v) {
  RegisterFunctions(v, kMathFuncs, sizeof kMathFuncs / sizeof kMathFuncs[0]);
  // After a key and a value are pushed, -3 is the table that RegisterFunctions just filled.
  sq_pushstring(v, "RAND_MAX", -1);
  sq_pushinteger(v, 0x7FFF);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "PI", -1);
  sq_pushfloat(v, 3.14159265358979323846f);
  sq_newslot(v, -3, SQFalse);
  return SQ_OK;
}
