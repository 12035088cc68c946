// The own script's accessor implementations, the accessor table and argument evaluation.
#include "script/core/script_host.h"

#include <cmath>

#include "runtime/keyvalue.h"
#include "script/core/error_report.h"
#include "script/core/expression.h"
#include "script/core/line_loop.h"
#include "script/core/script_host_messages.h"
#include "script/core/variables.h"

namespace {

// The cast holds only while the own script's accessors are installed, because only then is vm a
// ScriptArgs*.
ScriptArgs& argsOf(void* vm) { return *static_cast<ScriptArgs*>(vm); }

// Cell of argument i (from 1); an index past the cells reads as an invalid cell.
const ScriptArgCell& cellAt(void* vm, int i) {
  // One shared cell with type -1, number 0 and empty text. Reads past the end get it by reference,
  // which leaves the argument vectors unchanged.
  static const ScriptArgCell kNoCell;
  const ScriptArgs& args = argsOf(vm);
  // Positions count from 1, so position 0, a negative position or one past the last cell all give
  // the invalid cell.
  if (i < 1 || static_cast<size_t>(i) > args.cells.size()) return kNoCell;
  return args.cells[i - 1];
}

// Pieces keep the raw argument text, which is needed to find a result variable by its name rather
// than by its value.
const std::string* pieceAt(void* vm, int i) {
  const ScriptArgs& args = argsOf(vm);
  if (i < 1 || static_cast<size_t>(i) > args.pieces.size()) return nullptr;
  return &args.pieces[i - 1];
}

// A missing position stores nothing without a report. A position whose text names no integer
// variable is reported and also stores nothing.
int32_t* intResultAt(void* vm, int i) {
  const std::string* piece = pieceAt(vm, i);
  if (!piece) return nullptr;  // no result variable given: the result is dropped
  int32_t* target = parseIntVariable(piece->data(), piece->size());
  if (!target) errorc(kBadIntVariable, 1);
  return target;
}

std::string* stringResultAt(void* vm, int i) {
  const std::string* piece = pieceAt(vm, i);
  if (!piece) return nullptr;  // no result variable given: the result is dropped
  std::string* target = parseStringVariable(piece->data(), piece->size());
  if (!target) errorc(kBadStringVariable, 1);
  return target;
}

// Both bounds are ±2^63 compared strictly. 2^63 does not fit, so it is cut off, and -2^63 falls
// out too but gives the same INT64_MIN. NaN fails both tests. Examples: 3.9 gives 3, -3.9 gives
// -3.
int64_t truncateToInt64(double value) {
  if (value > -9223372036854775808.0 && value < 9223372036854775808.0) return static_cast<int64_t>(value);
  return INT64_MIN;
}

}  // namespace

// Equals the piece count, since parseScriptArgs sizes the cells from the pieces.
int countArgsOwn(void* vm) { return static_cast<int>(argsOf(vm).cells.size()); }
int getArgTypeOwn(void* vm, int i) { return cellAt(vm, i).type; }

int isIntVariableArgOwn(void* vm, int i) {
  const std::string* piece = pieceAt(vm, i);
  return piece && parseIntVariable(piece->data(), piece->size()) ? 1 : 0;
}

int isStringVariableArgOwn(void* vm, int i) {
  const std::string* piece = pieceAt(vm, i);
  return piece && parseStringVariable(piece->data(), piece->size()) ? 1 : 0;
}

// An invalid cell holds 0, so a missing argument reads as 0. For example, 1e10 is out of range and
// gives INT32_MIN.
int32_t getArgIntOwn(void* vm, int i) { return truncateToInt32(cellAt(vm, i).number); }
int64_t getArgInt64Own(void* vm, int i) { return truncateToInt64(cellAt(vm, i).number); }
float getArgFloatOwn(void* vm, int i) { return static_cast<float>(cellAt(vm, i).number); }
double getArgDoubleOwn(void* vm, int i) { return cellAt(vm, i).number; }
// Points into the cell's string, so it stays valid only while this ScriptArgs lives.
const char* getArgStringOwn(void* vm, int i) { return cellAt(vm, i).text.c_str(); }

const char* getArgBytesOwn(void* vm, int i, size_t* length) {
  const ScriptArgCell& cell = cellAt(vm, i);
  if (length) *length = cell.text.size();
  return cell.text.data();
}

// The own script has no value stack or list results, so these accessors do nothing.
void popValuesOwn(void*, int) {}

void returnIntOwn(void* vm, int i, int32_t value) {
  if (int32_t* target = intResultAt(vm, i)) *target = value;
}

void returnStringOwn(void* vm, int i, const char* text) {
  if (std::string* target = stringResultAt(vm, i)) target->assign(text ? text : "");
}

void returnBytesOwn(void* vm, int i, const char* bytes, size_t length) {
  if (std::string* target = stringResultAt(vm, i)) {
    if (bytes) target->assign(bytes, length);
    else target->clear();
  }
}

void returnNilOwn(void*) {}
void newResultListOwn(void*) {}
void setListItemOwn(void*, int) {}
void appendResultOwn(void*) {}
// Sets only the quit request; the line loop stops at its next test, after the current statement
// returns.
void endScriptOwn(void*) { g_quitRequest = 1; }

int acceptAnyVariableArg(void*, int) { return 1; }

// The slots follow the field order of ScriptHostTable. All seven countArgsWith slots count plainly
// because the own script passes result variables as arguments. Integers and floats share type id
// 0, since a cell holds one kind of number.
ScriptHostTable g_scriptHost = {
    countArgsOwn,  countArgsOwn,      countArgsOwn,     countArgsOwn,        countArgsOwn,
    countArgsOwn,  countArgsOwn,      countArgsOwn,     getArgTypeOwn,       isIntVariableArgOwn,
    isStringVariableArgOwn, getArgIntOwn, getArgInt64Own, getArgFloatOwn,    getArgDoubleOwn,
    getArgStringOwn, getArgBytesOwn,  popValuesOwn,     returnIntOwn,        returnStringOwn,
    returnBytesOwn, returnNilOwn,     newResultListOwn, setListItemOwn,      appendResultOwn,
    endScriptOwn,  0,                 0,                1,                   nullptr,
    kHostOwnScript,
};

int32_t argInt(void* vm, int i) { return g_scriptHost.getArgInt(vm, i); }

// Must give every slot the same value as the initializer of g_scriptHost; a field added to the
// table needs both places changed.
void switchHostToOwn() {
  ScriptHostTable& h = g_scriptHost;
  h.countArgs = countArgsOwn;
  h.countArgsWith1 = h.countArgsWith2 = h.countArgsWith3 = h.countArgsWith4 = countArgsOwn;
  h.countArgsWith5 = h.countArgsWith6 = h.countArgsWith7 = countArgsOwn;
  h.getArgType = getArgTypeOwn;
  h.isIntVariableArg = isIntVariableArgOwn;
  h.isStringVariableArg = isStringVariableArgOwn;
  h.getArgInt = getArgIntOwn;
  h.getArgInt64 = getArgInt64Own;
  h.getArgFloat = getArgFloatOwn;
  h.getArgDouble = getArgDoubleOwn;
  h.getArgString = getArgStringOwn;
  h.getArgBytes = getArgBytesOwn;
  h.popValues = popValuesOwn;
  h.returnInt = returnIntOwn;
  h.returnString = returnStringOwn;
  h.returnBytes = returnBytesOwn;
  h.returnNil = returnNilOwn;
  h.newResultList = newResultListOwn;
  h.setListItem = setListItemOwn;
  h.appendResult = appendResultOwn;
  h.endScript = endScriptOwn;
  h.intTypeId = 0;
  h.floatTypeId = 0;
  h.stringTypeId = 1;
  h.currentVm = nullptr;
  h.hostKind = kHostOwnScript;
}

// For the own kind the slots are rebuilt from the functions, so nothing in saved is copied. Any
// other kind is copied back whole, currentVm included.
void restoreHost(const ScriptHostTable& saved) {
  if (saved.hostKind == kHostOwnScript)
    switchHostToOwn();
  else
    g_scriptHost = saved;
}

// Cell k is always the value of piece k, which keeps the positions used by cellAt and pieceAt in
// step.
void parseScriptArgs(ScriptArgs& out, const char* text, size_t length) {
  out.pieces = splitQuoted(text, length, ',');
  out.cells.resize(out.pieces.size());
  for (size_t k = 0; k < out.pieces.size(); ++k)
    evaluateExpressionInto(out.cells[k], out.pieces[k].data(), out.pieces[k].size());
}

// The pieces are temporaries that die with the call; only the evaluated cells are kept.
std::vector<ScriptArgCell> evalArgCells(const char* text, size_t length) {
  return evalArgPieces(splitQuoted(text, length, ','));
}

std::vector<ScriptArgCell> evalArgPieces(const std::vector<std::string>& pieces) {
  std::vector<ScriptArgCell> cells(pieces.size());
  for (size_t k = 0; k < pieces.size(); ++k) evaluateExpressionInto(cells[k], pieces[k].data(), pieces[k].size());
  return cells;
}
