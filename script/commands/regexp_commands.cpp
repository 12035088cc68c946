// Regular-expression commands over the plug-in library binding.
#include "script/commands/regexp_commands.h"

#include <cstring>

#include "runtime/convert.h"
#include "runtime/keyvalue.h"
#include "runtime/regexp.h"
#include "runtime/regexp_messages.h"
#include "script/host/command_args.h"
#include "script/host/command_table.h"
#include "script/core/error_report.h"
#include "script/core/expression.h"
#include "script/core/script_cp932.h"
#include "script/core/script_host.h"
#include "script/core/script_host_messages.h"
#include "script/commands/split_targets.h"
#include "script/core/variables.h"
#include "runtime/dbcs.h"

namespace {

// A command used before regexp_create loads the library itself; when that fails the
// command acts as on an empty text (only regexp_create reports the missing library).
bool ensureLoaded() { return isRegexpLoaded() || loadRegexpLibrary(false); }

}  // namespace

// Unlike the other regexp commands, which fall back silently through ensureLoaded, regexp_create
// reports a library that cannot be loaded. It reads no arguments.
void cmd_regexp_create(void*) {
  setCommandName("regexp_create");
  if (!loadRegexpLibrary(false)) errorc(kRegexpLoadFailed, 1);
}

void cmd_regexp_count(void* vm) {
  setCommandName("regexp_count");
  std::string text = argBytes(vm, 1);
  std::string expression = argString(vm, 2);
  // Without the library the count is 0, the same result as a text with no match.
  int count = ensureLoaded() ? countRegexp(g_regexpDll, text, expression) : 0;
  g_scriptHost.returnInt(vm, 3, count);
}

void cmd_regexp_replace(void* vm) {
  setCommandName("regexp_replace");
  std::string text = argBytes(vm, 1);
  std::string expression = argString(vm, 2);
  // replaceRegexp rewrites text in place, and that text is what argument 3 receives. Without the
  // library, the text comes back unchanged.
  if (ensureLoaded())
    replaceRegexp(g_regexpDll, text, expression);
  g_scriptHost.returnBytes(vm, 3, text.data(), text.size());
}

void cmd_regexp_trans(void* vm) {
  setCommandName("regexp_trans");
  std::string text = argBytes(vm, 1);
  std::string expression = argString(vm, 2);
  // As with regexp_replace, transRegexp rewrites text in place, and an unavailable library returns
  // the text as given.
  if (ensureLoaded())
    transRegexp(g_regexpDll, text, expression);
  g_scriptHost.returnBytes(vm, 3, text.data(), text.size());
}

void cmd_regexp_match(void* vm) {
  setCommandName("regexp_match");
  std::string text = argString(vm, 1);
  std::string expression = argString(vm, 2);
  int position = 0;
  std::string match;
  // matchRegexp returns the match length. A length of 0, whether from no match or no library,
  // gives nil instead of a list.
  int length = ensureLoaded() ? matchRegexp(g_regexpDll, text, expression, &position, &match) : 0;
  if (length == 0) {
    g_scriptHost.returnNil(vm);
    return;
  }
  // The result is a three-item list: position at index 1, length at index 2 and the matched bytes
  // at index 3.
  g_scriptHost.newResultList(vm);
  g_scriptHost.returnInt(vm, 1, position);
  g_scriptHost.setListItem(vm, 1);
  g_scriptHost.returnInt(vm, 2, length);
  g_scriptHost.setListItem(vm, 2);
  g_scriptHost.returnBytes(vm, 3, match.data(), match.size());
  g_scriptHost.setListItem(vm, 3);
}

void cmd_regexp_split(void* vm) {
  setCommandName("regexp_split");
  std::string text = argBytes(vm, 1);
  std::string expression = argString(vm, 2);
  std::vector<std::string> pieces;
  // Without the library, the result is a one-item list holding the whole text.
  if (ensureLoaded())
    splitRegexp(g_regexpDll, pieces, text, expression, 1);
  else
    pieces.assign(1, text);
  // List items are numbered from 1, so piece i goes to index i + 1.
  g_scriptHost.newResultList(vm);
  for (size_t i = 0; i < pieces.size(); ++i) {
    g_scriptHost.returnBytes(vm, static_cast<int>(i + 1), pieces[i].data(), pieces[i].size());
    g_scriptHost.setListItem(vm, static_cast<int>(i + 1));
  }
}

// regexp_match text, expression, %position [, %length [, $match]]
void handleRegexpMatch(const char* text, int length) {
  setCommandName("regexp_match");
  std::vector<std::string> pieces = splitQuoted(text, length > 0 ? static_cast<size_t>(length) : 0, ',');
  // Every piece is evaluated as an expression, but only cells[0] and cells[1], the text and the
  // expression, are read later.
  std::vector<ScriptArgCell> cells = evalArgPieces(pieces);
  if (pieces.size() < 3) {
    errorc(kErrorArgumentCount, 1);
    return;
  }
  // Resolve every result variable first, so that a bad one changes nothing.
  int32_t* positionVar = parseIntVariable(pieces[2].data(), pieces[2].size());
  int32_t* lengthVar = pieces.size() > 3 ? parseIntVariable(pieces[3].data(), pieces[3].size()) : nullptr;
  std::string* matchVar = pieces.size() > 4 ? parseStringVariable(pieces[4].data(), pieces[4].size()) : nullptr;
  // The length variable must be valid only when a fourth piece is given, so three pieces need just
  // %position.
  if (!positionVar || (pieces.size() > 3 && !lengthVar)) {
    errorc(kBadIntVariable, 1);
    return;
  }
  if (pieces.size() > 4 && !matchVar) {
    errorc(kBadStringVariable, 1);
    return;
  }
  int position = 0;
  std::string match;
  // The match text is only requested when a $match variable was given; otherwise nullptr tells
  // matchRegexp not to fill it.
  int found = ensureLoaded() ? matchRegexp(g_regexpDll, cells[0].text, cells[1].text, &position,
                                           matchVar ? &match : nullptr)
                             : 0;
  // On no match, %position and $match keep their old values, but %length is still set to 0, so a
  // script tests %length. For example, a match of length 3 sets %length to 3 and also writes
  // %position.
  if (found) {
    *positionVar = position;
    if (matchVar)
      *matchVar = match;
  }
  if (lengthVar)
    *lengthVar = found;
}

// regexp_split text, expression, target, target, ...
void handleRegexpSplit(const char* text, int length) {
  setCommandName("regexp_split");
  std::vector<std::string> pieces = splitQuoted(text, length > 0 ? static_cast<size_t>(length) : 0, ',');
  // Only the text and the expression are required; any number of target names, including none, may
  // follow.
  if (pieces.size() < 2) {
    errorc(kErrorArgumentCount, 1);
    return;
  }
  ScriptArgCell subject = evaluateExpression(pieces[0].data(), pieces[0].size());
  ScriptArgCell expression = evaluateExpression(pieces[1].data(), pieces[1].size());
  std::vector<std::string> parts;
  if (ensureLoaded())
    splitRegexp(g_regexpDll, parts, subject.text, expression.text, 1);
  else
    parts.assign(1, subject.text);
  // The target names are the pieces from the third on. With exactly two pieces, the target list is
  // empty.
  assignSplitTargets(parts, std::vector<std::string>(pieces.begin() + 2, pieces.end()));
}
