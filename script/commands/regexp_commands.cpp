// Regular-expression commands over the plug-in library binding.
#include "script/commands/regexp_commands.h"

#include <cstring>

#include "runtime/convert.h"
#include "runtime/keyvalue.h"
#include "runtime/regexp.h"
#include "script/host/command_args.h"
#include "script/host/command_table.h"
#include "script/core/error_report.h"
#include "script/core/expression.h"
#include "script/core/script_cp932.h"
#include "script/host/script_host.h"
#include "script/host/script_host_messages.h"
#include "script/core/variables.h"

namespace {

// A command used before regexp_create loads the library itself; when that fails the
// command acts as on an empty text (only regexp_create reports the missing library).
bool ensureLoaded() { return isRegexpLoaded() || loadRegexpLibrary(false); }

std::string argString(void* vm, int i) {
  const char* text = g_scriptHost.getArgString(vm, i);
  return text ? std::string(text) : std::string();
}

// Position of the first "=" outside quotes; a quote opens a stretch only when the same
// quote occurs again later. npos when there is none.
size_t findDefaultSeparator(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < s.size()) {
      ++i;
    } else if (c == '"' || c == '\'') {
      size_t close = s.find(static_cast<char>(c), i + 1);
      if (close != std::string::npos)
        i = close;
    } else if (c == '=') {
      return i;
    }
  }
  return std::string::npos;
}

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos)
    return std::string();
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

bool assignSplitTargets(const std::vector<std::string>& pieces, const std::vector<std::string>& targets) {
  for (size_t k = 0; k < targets.size(); ++k) {
    const std::string& target = targets[k];
    size_t eq = findDefaultSeparator(target);
    std::string ref = trimmed(target.substr(0, eq));
    std::string value = k < pieces.size() ? pieces[k] : std::string();
    if (value.empty() && eq != std::string::npos) {
      value = trimmed(target.substr(eq + 1));
      if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    }
    if (!ref.empty() && ref[0] == '%') {
      int32_t* var = parseIntVariable(ref.data(), ref.size());
      if (!var) {
        errorc(kBadIntVariable, 1);
        return false;
      }
      int32_t number;
      int32_t* source = value.empty() || value[0] != '%' ? nullptr : parseIntVariable(value.data(), value.size());
      if (source)
        number = *source;
      else if (value.size() >= 2 && value[1] == 'x')
        number = static_cast<int32_t>(atoi16(value.c_str()));
      else
        number = atoi10(value.c_str());
      *var = number;
    } else {
      std::string* var = ref.empty() || ref[0] != '$' ? nullptr : parseStringVariable(ref.data(), ref.size());
      if (!var) {
        errorc(kBadStringVariable, 1);
        return false;
      }
      if (!value.empty() && value[0] == '$')
        if (std::string* source = parseStringVariable(value.data(), value.size()))
          value = *source;
      *var = value;
    }
  }
  return true;
}

void cmd_regexp_create(void*) {
  setCommandName("regexp_create");
  loadRegexpLibrary();
}

void cmd_regexp_count(void* vm) {
  setCommandName("regexp_count");
  std::string text = argBytes(vm, 1);
  std::string expression = argString(vm, 2);
  int count = ensureLoaded() ? countRegexp(g_regexpDll, text, expression) : 0;
  g_scriptHost.returnInt(vm, 3, count);
}

void cmd_regexp_replace(void* vm) {
  setCommandName("regexp_replace");
  std::string text = argBytes(vm, 1);
  std::string expression = argString(vm, 2);
  if (ensureLoaded())
    replaceRegexp(g_regexpDll, text, expression);
  g_scriptHost.returnBytes(vm, 3, text.data(), text.size());
}

void cmd_regexp_trans(void* vm) {
  setCommandName("regexp_trans");
  std::string text = argBytes(vm, 1);
  std::string expression = argString(vm, 2);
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
  int length = ensureLoaded() ? matchRegexp(g_regexpDll, text, expression, &position, &match) : 0;
  if (length == 0) {
    g_scriptHost.returnNil(vm);
    return;
  }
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
  if (ensureLoaded())
    splitRegexp(g_regexpDll, pieces, text, expression, 1);
  else
    pieces.assign(1, text);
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
  std::vector<ScriptArgCell> cells = evalArgPieces(pieces);
  if (pieces.size() < 3) {
    errorc(kErrorArgumentCount, 1);
    return;
  }
  // Resolve every result variable first, so that a bad one changes nothing.
  int32_t* positionVar = parseIntVariable(pieces[2].data(), pieces[2].size());
  int32_t* lengthVar = pieces.size() > 3 ? parseIntVariable(pieces[3].data(), pieces[3].size()) : nullptr;
  std::string* matchVar = pieces.size() > 4 ? parseStringVariable(pieces[4].data(), pieces[4].size()) : nullptr;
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
  int found = ensureLoaded() ? matchRegexp(g_regexpDll, cells[0].text, cells[1].text, &position,
                                           matchVar ? &match : nullptr)
                             : 0;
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
  assignSplitTargets(parts, std::vector<std::string>(pieces.begin() + 2, pieces.end()));
}
