// The commonest assignments of a loop body (cal %n += 1, cal %n = %n + %i * 2), read
// straight from the statement text instead of through the expression lexer.
#pragma once
#include <cstddef>
#include <cstdint>

// Operator index of an assignment, in the order cal reads them.
enum AssignOperator { kAssign, kAdd, kSubtract, kMultiply, kDivide, kRemainder, kIntDivide, kAnd, kOr, kXor, kShiftLeft, kShiftRight };

// The operator of an assignment written as c followed by "=" ("<<=" and ">>=" by their first
// character); -1 for any other character.
inline int compoundOperatorOf(char c) {
  switch (c) {
    case '+': return kAdd;
    case '-': return kSubtract;
    case '*': return kMultiply;
    case '/': return kDivide;
    case '%': return kRemainder;
    case '\\': return kIntDivide;
    case '&': return kAnd;
    case '|': return kOr;
    case '^': return kXor;
    case '<': return kShiftLeft;
    case '>': return kShiftRight;
    default: return -1;
  }
}

struct DirectAssignment {
  int32_t* target = nullptr;
  int op = kAssign;
  int32_t value = 0;  // the right side, truncated to 32 bits as cal truncates it
};

// Reads an integer target (a plain name or a register number), an operator written
// closed up with its "=", and a right side of + - * / \ % and parentheses over integer
// variables, registers and whole decimal numbers, each with at most one sign. The value
// is computed in doubles, step by step as the evaluator computes it, so it is the one the
// general path gives. False, with nothing changed, for any other text and for anything
// the general path would report (an undeclared name, a division of the target by zero):
// the caller then takes that path.
bool readDirectAssignment(const char* text, size_t length, DirectAssignment& out);
