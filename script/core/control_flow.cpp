// if / elseif / else and the for loop commands. They record and set positions; the line
// loop carries the moves out.
#include "script/core/control_flow.h"

#include "runtime/keyvalue.h"
#include "script/core/command_map.h"
#include "script/core/error_report.h"
#include "script/core/expression.h"
#include "script/core/flow_messages.h"
#include "script/core/line_loop.h"
#include "script/core/script_cp932.h"
#include "script/core/script_host_messages.h"
#include "script/core/variables.h"

std::vector<ForFrame> g_forStack;
int g_forDepth;
int g_forDepthInCall;
int32_t g_ifTaken[kMaxCallDepth + 1];

void positionAfterStatement(int32_t& line, int32_t& index) {
  if (g_tokenIndex + 2 < g_tokenCount) {
    line = g_currentLine - 1;
    index = g_tokenIndex + 2;
  } else {
    line = g_currentLine;
    index = 0;
  }
}

void jumpToPosition(int32_t line, int32_t index) {
  g_currentLine = line;
  g_tokenIndex = index;
  g_jumpFlag = 1;
}

namespace {

// Set when the loop being skipped was refused for depth and pushed no frame.
bool g_skipHasNoFrame = false;

void skipRestOfLine() { jumpToPosition(g_currentLine, 0); }

int32_t& ifState() { return g_ifTaken[g_callDepth >= 0 && g_callDepth <= kMaxCallDepth ? g_callDepth : 0]; }

// Evaluates a condition; 0 skips the rest of the line, anything else takes the branch.
void takeBranchIf(const char* text, int length) {
  if (length <= 0) {
    errorc(kBadExpression, 1);
    skipRestOfLine();
    return;
  }
  ScriptArgCell value;
  evaluateExpressionInto(value, text, static_cast<size_t>(length));
  // A string reads as 0; a NaN is not 0 and takes the branch.
  if (value.number == 0) {
    skipRestOfLine();
    return;
  }
  ifState() = 1;
}

void popFrame() {
  if (g_forDepth > 0) --g_forDepth;
  if (g_forDepthInCall > 0) --g_forDepthInCall;
  if (g_forDepth == 0) g_forStack.clear();
}

void pushFrame(const ForFrame& frame) {
  if (static_cast<size_t>(g_forDepth) < g_forStack.size()) g_forStack[g_forDepth] = frame;
  else g_forStack.push_back(frame);
  ++g_forDepth;
  ++g_forDepthInCall;
}

// The top loop of the current routine, or null (reported) when none is open.
ForFrame* topFrame() {
  if (g_forDepthInCall <= 0 || g_forDepth <= 0) {
    errorc(kNoFor, 1);
    return nullptr;
  }
  return &g_forStack[g_forDepth - 1];
}

// Adds the step; true when the loop has run out.
bool stepLoop(ForFrame& frame) {
  if (!frame.variable) return true;
  int32_t value = static_cast<int32_t>(static_cast<uint32_t>(*frame.variable) + static_cast<uint32_t>(frame.step));
  *frame.variable = value;
  return frame.ascending ? value > frame.end : value < frame.end;
}

void leaveLoop(ForFrame& frame) {
  if (frame.exitLine == -1 && frame.exitIndex == -1) {
    // Exit not known yet (first pass): the line loop skips to the matching next.
    g_skipToNext = 1;
    return;
  }
  const int32_t line = frame.exitLine, index = frame.exitIndex;
  popFrame();
  g_skipToNext = 0;
  jumpToPosition(line, index);
}

}  // namespace

void handleIf(const char* text, int length) {
  setCommandName("if");
  ifState() = 2;
  takeBranchIf(text, length);
}

void handleElseif(const char* text, int length) {
  setCommandName("elseif");
  if (ifState() == 1) {
    skipRestOfLine();
    return;
  }
  takeBranchIf(text, length);
}

void handleElse(const char*, int) {
  setCommandName("else");
  if (ifState() == 1) skipRestOfLine();
}

void handleFor(const char* text, int length) {
  setCommandName("for");
  ForFrame frame{};
  positionAfterStatement(frame.resumeLine, frame.resumeIndex);
  frame.exitLine = frame.exitIndex = -1;
  frame.step = 1;
  frame.ascending = 1;
  if (g_forDepth >= kMaxForDepth) {
    // Too deep to be meant (a loop left by goto, over and over): refuse it whole.
    errorc(kForTooDeep, 1);
    g_skipToNext = 1;
    g_skipHasNoFrame = true;
    return;
  }
  std::vector<std::string> pieces = splitQuoted(text, length > 0 ? static_cast<size_t>(length) : 0, ',');
  bool broken = false;
  if (pieces.size() < 3) {
    errorc(kErrorArgumentCount, 1);
    broken = true;
  } else {
    frame.variable = parseIntVariable(pieces[0].data(), pieces[0].size());
    if (!frame.variable) {
      errorc(kBadIntVariable, 1);
      broken = true;
    }
  }
  if (broken) {
    // A loop without a variable or bounds: its body is skipped whole.
    frame.variable = nullptr;
    pushFrame(frame);
    g_skipToNext = 1;
    return;
  }
  ScriptArgCell value;
  evaluateExpressionInto(value, pieces[1].data(), pieces[1].size());
  const int32_t start = truncateToInt32(value.number);
  evaluateExpressionInto(value, pieces[2].data(), pieces[2].size());
  frame.end = truncateToInt32(value.number);
  if (pieces.size() == 4) {
    evaluateExpressionInto(value, pieces[3].data(), pieces[3].size());
    frame.step = truncateToInt32(value.number);
  }
  frame.ascending = frame.step >= 0 ? 1 : 0;
  pushFrame(frame);
  if ((frame.step > 0 && start > frame.end) || (frame.step < 0 && start < frame.end)) g_skipToNext = 1;
  *frame.variable = start;
}

void handleNext(const char*, int) {
  setCommandName("next");
  if (g_skipToNext) {
    g_skipToNext = 0;
    if (g_skipHasNoFrame) g_skipHasNoFrame = false;
    else if (g_forDepth > 0) popFrame();
    return;
  }
  ForFrame* frame = topFrame();
  if (!frame) return;
  if (stepLoop(*frame)) {
    popFrame();
    return;
  }
  if (frame->exitLine == -1 && frame->exitIndex == -1) positionAfterStatement(frame->exitLine, frame->exitIndex);
  jumpToPosition(frame->resumeLine, frame->resumeIndex);
}

void handleBreak(const char*, int) {
  setCommandName("break");
  if (ForFrame* frame = topFrame()) leaveLoop(*frame);
}

void handleContinue(const char*, int) {
  setCommandName("continue");
  ForFrame* frame = topFrame();
  if (!frame) return;
  if (stepLoop(*frame)) {
    leaveLoop(*frame);
    return;
  }
  jumpToPosition(frame->resumeLine, frame->resumeIndex);
}

void forgetLoopVariable(const void* storage) {
  for (int i = 0; i < g_forDepth && i < static_cast<int>(g_forStack.size()); ++i)
    if (g_forStack[i].variable == storage) g_forStack[i].variable = nullptr;
}

void clearControlFlowState() {
  g_forStack.clear();
  g_forDepth = 0;
  g_forDepthInCall = 0;
  g_skipToNext = 0;
  g_skipHasNoFrame = false;
  g_jumpFlag = 0;
  for (int32_t& state : g_ifTaken) state = 0;
}
