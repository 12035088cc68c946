// Conditionals and counted loops: if / elseif / else and for / next / break / continue.
// They only move the line loop's position (see script/core/line_loop.h).
#pragma once
#include <cstdint>
#include <vector>

#include "script/core/subroutines.h"

// One open for loop. Lines are stored one before the line to continue at (the line loop
// steps forward after a jump); -1 marks an exit not known yet.
struct ForFrame {
  int32_t resumeLine;
  int32_t resumeIndex;
  int32_t exitLine;
  int32_t exitIndex;
  int32_t* variable;  // null for a loop whose for statement was broken (skipped whole)
  int32_t end;
  int32_t step;
  int32_t ascending;  // 1 when the step is 0 or more
};

// Deepest for nesting (loops left by goto stay open); further loops are reported and
// skipped.
constexpr int kMaxForDepth = 1 << 20;

extern std::vector<ForFrame> g_forStack;
extern int g_forDepth;        // frames in use (top: g_forDepth - 1)
extern int g_forDepthInCall;  // frames opened since the current gosub
// Per call depth: 2 a chain is open and no branch was taken, 1 a branch was taken.
extern int32_t g_ifTaken[kMaxCallDepth + 1];

// The position after the current statement, in the form a jump stores (line one before).
void positionAfterStatement(int32_t& line, int32_t& index);
// Continues at a stored position (line one before, statement index).
void jumpToPosition(int32_t line, int32_t index);

void handleIf(const char* text, int length);
void handleElseif(const char* text, int length);
void handleElse(const char* text, int length);
void handleFor(const char* text, int length);
void handleNext(const char* text, int length);
void handleBreak(const char* text, int length);
void handleContinue(const char* text, int length);

// A variable is going away: loops counting it stop using it (their next ends them).
void forgetLoopVariable(const void* storage);
// Empties the loop stack and the conditional state and clears g_skipToNext and
// g_jumpFlag (teardown; restoring a saved state calls it with clearSubroutineState
// before the restored position takes over).
void clearControlFlowState();
