// Jumps, subroutines and user commands: goto, gosub, return, defsub, undefsub, getParam,
// labelExist, and the calls of routines declared with defsub.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// One open gosub: where to continue (line one before, statement index) and the caller's
// g_forDepthInCall.
struct GosubFrame {
  int32_t resumeLine;
  int32_t resumeIndex;
  int32_t forDepthInCall;
};

// Deepest gosub nesting (room for routines left by goto without return); a deeper call
// is reported and not made.
constexpr int kMaxCallDepth = 65536;

extern std::vector<GosubFrame> g_gosubStack;
extern std::vector<uint64_t> g_gosubKeyStack;  // key of the script running at each call
extern int g_callDepth;                        // frames in use

// Pushes a frame for the position after the current statement and jumps to the label.
// 0 (nothing changed) when the label does not exist or the nesting is too deep (reported).
int gosubToLabel(uint32_t labelHash);
// Jumps to the label named by text ("*name"; the first byte is dropped). Reports a
// missing label (fatal flag) and returns 0.
int gotoLabel(const char* text, size_t length);
// True when text ("*name") names an existing label.
bool labelExists(const char* text, size_t length);
// Assigns the variable specifications (from index `first`) from the delimited values.
void assignParams(int first, const char* specs, int specLength, const char* values, int valueLength, char delimiter);
// The line loop's call of a defsub routine by name hash with the statement's argument
// text. 0 when the name is not a declared routine.
int callUserFunction(uint32_t nameHash, const char* text, int length);

void handleGoto(const char* text, int length);
void handleGosub(const char* text, int length);
void handleReturn(const char* text, int length);
void handleDefsub(const char* text, int length);
void handleUndefsub(const char* text, int length);
void handleGetParam(const char* text, int length);
void handleLabelExist(const char* text, int length);

// Empties the gosub stacks (teardown, restoring a saved state).
void clearSubroutineState();
