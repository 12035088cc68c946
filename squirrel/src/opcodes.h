// Instruction set of the register machine. Operand fields: a, b, c (16 bits) or a plus sbx/bx (32 bits).
// Bit 0 of k marks b as a constant index, bit 1 marks c as one.
#pragma once
#include <cstdint>

enum SQOpcode : uint8_t {
  OP_LOADK,       // R[a] = K[bx]
  OP_LOADINT,     // R[a] = sbx
  OP_LOADFLOAT,   // R[a] = float with bits bx
  OP_LOADNULL,    // R[a .. a+b-1] = null
  OP_LOADBOOL,    // R[a] = b != 0
  OP_LOADROOT,    // R[a] = root table
  OP_LOADCONSTS,  // R[a] = const table
  OP_MOVE,        // R[a] = R[b]
  OP_GETOUTER,    // R[a] = outer b
  OP_SETOUTER,    // outer a = RK[b]
  OP_GETENV,      // R[a] = this[K[b]] or root[K[b]]
  OP_SETENV,      // this[K[b]] or root[K[b]] = R[a]
  OP_NEWSLOTENV,  // this[K[b]] <- R[a]
  OP_GET,         // R[a] = R[b][RK[c]]
  OP_SET,         // R[a][RK[b]] = RK[c]
  OP_NEWSLOT,     // R[a][RK[b]] <- RK[c]; k bit 2: static; bit 3: attributes in the next word's a; bit 4: class body
  OP_DELETE,      // R[a] = delete R[b][RK[c]]
  OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD,  // R[a] = RK[b] op RK[c]
  OP_BAND, OP_BOR, OP_BXOR, OP_SHL, OP_SHR, OP_USHR,
  OP_EQ, OP_NE, OP_LT, OP_LE, OP_GT, OP_GE, OP_CMP3,
  OP_UNM, OP_BNOT, OP_NOT,  // R[a] = op R[b]
  OP_INC,         // R[a] = R[b] + (int16)c
  OP_JMP,         // pc += sbx
  OP_JZ,          // if R[a] is false: pc += sbx
  OP_JNZ,         // if R[a] is true: pc += sbx
  OP_JCMP,        // compare RK[b] with RK[c] by (a & 0xff); unless the outcome equals (a >> 8), skip the next word
  OP_CALL,        // R[a] = R[a](R[a+1] .. R[a+b]); c: 0 discards the result
  OP_TAILCALL,    // return R[a](R[a+1] .. R[a+b])
  OP_RETURN,      // return b ? R[a] : null
  OP_CLOSURE,     // R[a] = closure of proto b, defaults from R[c]
  OP_CLOSE,       // close outers at and above R[a]
  OP_NEWTABLE,    // R[a] = {}
  OP_NEWARRAY,    // R[a] = [] with room for b
  OP_APPEND,      // R[a].append(RK[b])
  OP_NEWCLASS,    // R[a] = class extends R[b] (0xffff none), attributes R[c] (0xffff none)
  OP_TYPEOF,      // R[a] = typeof R[b]
  OP_INSTANCEOF,  // R[a] = RK[b] instanceof RK[c]
  OP_IN,          // R[a] = RK[b] in RK[c]
  OP_CLONE,       // R[a] = clone R[b]
  OP_RESUME,      // R[a] = resume R[b]
  OP_YIELD,       // yield b ? R[a] : null; the resumed value is null
  OP_THROW,       // throw R[a]
  OP_PUSHTRAP,    // on error: R[a] = error, pc += sbx
  OP_POPTRAP,     // drop a traps
  OP_FOREACH,     // iterate R[a] (R[k-1] when k) into key R[a+1], value R[a+2], with state R[a+3]; at the end pc += sbx
  OP_BASE,        // R[a] = base class of the function's class
  OP_FORINC,      // R[a] += (c & 0x100) ? -1 : 1; compare it with RK[b] by (c & 0xff); if true take the next word
  OP_PINC,        // R[a] = R[b], then R[b] = R[b] + (int16)c (the sum taken first)
  OP_LINE,        // the debug hook hears line sbx (code compiled with debug information)
  OP_COUNT
};

enum SQCmpKind : uint8_t { CMP_EQ, CMP_NE, CMP_LT, CMP_LE, CMP_GT, CMP_GE };
