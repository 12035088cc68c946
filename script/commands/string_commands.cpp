// String, number and random commands.
#include "script/commands/string_commands.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "runtime/convert.h"
#include "runtime/dbcs.h"
#include "runtime/keyvalue.h"
#include "script/host/command_args.h"
#include "script/host/command_table.h"
#include "script/commands/commands_cp932.h"
#include "script/core/error_report.h"
#include "script/core/expression.h"
#include "script/commands/random.h"
#include "script/commands/split_targets.h"
#include "script/core/script_cp932.h"
#include "script/core/script_host.h"
#include "script/core/script_host_messages.h"
#include "script/core/variables.h"

namespace {

// The two bytes of a double-byte character as the dbcs helpers take them.
uint16_t dbcsCode(const std::string& ch) {
  return static_cast<uint16_t>(static_cast<unsigned char>(ch[0]) | static_cast<unsigned char>(ch[1]) << 8);
}

// The text (argument 1) and one character (argument 2) of count, match and split: the
// character's width, or 0 after a report when it is not one character.
int textAndCharacter(void* vm, std::string& text, std::string& ch) {
  text = argBytes(vm, 1);
  ch = argBytes(vm, 2);
  const int width = singleCharacterLength(ch);
  if (width == 0) errorc(kNotOneCharacter, 1);
  return width;
}

// UTF-16 units of a byte string (a trailing odd byte is dropped), zero-terminated.
std::u16string utf16Units(const std::string& bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t k = 0; k < units.size(); ++k)
    units[k] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                     static_cast<unsigned char>(bytes[2 * k + 1]) << 8);
  return units;
}

// First 16-bit unit of a separator or character argument (a one-byte text pairs with
// its terminating zero).
char16_t firstUnit(const std::string& ch) {
  const unsigned char low = static_cast<unsigned char>(ch[0]);
  const unsigned char high = ch.size() > 1 ? static_cast<unsigned char>(ch[1]) : 0;
  return static_cast<char16_t>(low | high << 8);
}

void returnList(void* vm, const std::vector<std::string>& pieces) {
  g_scriptHost.newResultList(vm);
  for (size_t k = 0; k < pieces.size(); ++k) {
    g_scriptHost.returnBytes(vm, static_cast<int>(k + 1), pieces[k].data(), pieces[k].size());
    g_scriptHost.setListItem(vm, static_cast<int>(k + 1));
  }
}

// The own script's split forms: text and separator evaluated, the rest are targets. A
// missing text or separator is empty (an empty separator gives no pieces).
void splitStatement(const char* text, int length, std::string& subject, std::string& separator,
                    std::vector<std::string>& targets) {
  std::vector<std::string> pieces = splitQuoted(text, length > 0 ? static_cast<size_t>(length) : 0, ',');
  pieces.resize(std::max<size_t>(pieces.size(), 2));
  subject = evaluateExpression(pieces[0].data(), pieces[0].size()).text;
  separator = evaluateExpression(pieces[1].data(), pieces[1].size()).text;
  targets.assign(pieces.begin() + 2, pieces.end());
}

// lower and upper take their whole argument text as the variable.
void changeCase(const char* text, int length, char* (*convert)(char*)) {
  std::string* var = parseStringVariable(text, length > 0 ? static_cast<size_t>(length) : 0);
  if (!var) {
    errorc(kBadStringVariable, 1);
    return;
  }
  convert(var->data());  // stops at the first zero byte
}

}  // namespace

int singleCharacterLength(const std::string& ch) {
  if (ch.size() == 1) return 1;
  if (ch.size() == 2 && isLeadByte(ch[0])) return 2;
  return 0;
}

std::string midBytes(const std::string& text, int start, int count) {
  const size_t from = start < 0 ? 0 : static_cast<size_t>(start);
  if (from >= text.size()) return std::string();
  const size_t rest = text.size() - from;
  const size_t take = count < 0 || static_cast<size_t>(count) > rest ? rest : static_cast<size_t>(count);
  return text.substr(from, take);
}

void cmd_itos16(void* vm) {
  setCommandName("itos16");
  const std::string hex = itos16(static_cast<uint32_t>(g_scriptHost.getArgInt(vm, 1)));
  g_scriptHost.returnString(vm, 2, hex.c_str());
}

void cmd_stoi16(void* vm) {
  setCommandName("stoi16");
  g_scriptHost.returnInt(vm, 2, static_cast<int32_t>(stoi16(argBytes(vm, 1))));
}

void cmd_count(void* vm) {
  setCommandName("count");
  std::string text, ch;
  const int width = textAndCharacter(vm, text, ch);
  if (width == 0) return;
  const int count = width == 1 ? countSbcsChar(text.data(), text.size(), ch[0])
                               : countDbcsChar(text.data(), text.size(), dbcsCode(ch));
  g_scriptHost.returnInt(vm, 3, count);
}

void cmd_countU(void* vm) {
  setCommandName("countU");
  const std::u16string text = utf16Units(argBytes(vm, 1));
  const std::string ch = argBytes(vm, 2);
  if (ch.empty()) {
    errorc(kNotOneCharacter, 1);
    return;
  }
  g_scriptHost.returnInt(vm, 3, countUtf16Char(text.data(), text.size() * 2, firstUnit(ch)));
}

void cmd_match(void* vm) {
  setCommandName("match");
  std::string text, ch;
  const int width = textAndCharacter(vm, text, ch);
  if (width == 0) return;
  const int position = width == 1 ? findSbcsChar(text.data(), text.size(), ch[0])
                                  : findDbcsChar(text.data(), text.size(), dbcsCode(ch));
  if (g_scriptHost.hostKind == kHostOwnScript) {
    g_scriptHost.returnInt(vm, 3, position);
    return;
  }
  if (position < 0) {
    g_scriptHost.returnNil(vm);
    return;
  }
  // Lua counts positions from 1, Squirrel from 0; the length is 1 for any character.
  g_scriptHost.newResultList(vm);
  g_scriptHost.returnInt(vm, 1, position + (g_scriptHost.hostKind == kHostLua ? 1 : 0));
  g_scriptHost.setListItem(vm, 1);
  g_scriptHost.returnInt(vm, 2, 1);
  g_scriptHost.setListItem(vm, 2);
  g_scriptHost.returnBytes(vm, 3, ch.data(), ch.size());
  g_scriptHost.setListItem(vm, 3);
}

void cmd_split(void* vm) {
  setCommandName("split");
  std::string text, separator;
  const int width = textAndCharacter(vm, text, separator);
  if (width == 0) return;
  returnList(vm, width == 1 ? splitSbcsLen(text.data(), text.size(), separator[0])
                            : splitDbcsLen(text.data(), text.size(), dbcsCode(separator)));
}

void cmd_splitU(void* vm) {
  setCommandName("splitU");
  const std::u16string text = utf16Units(argBytes(vm, 1));
  const std::string separator = argBytes(vm, 2);
  std::vector<std::string> pieces;
  if (!separator.empty()) pieces = splitUtf16(text.c_str(), firstUnit(separator));
  returnList(vm, pieces);
}

void handleSplit(const char* text, int length) {
  setCommandName("split");
  std::string subject, separator;
  std::vector<std::string> targets;
  splitStatement(text, length, subject, separator, targets);
  // A separator that is not one or two bytes gives no pieces: every target its default.
  std::vector<std::string> pieces;
  if (separator.size() == 1)
    pieces = splitSbcs(subject.c_str(), separator[0]);
  else if (separator.size() == 2)
    pieces = splitDbcs(subject.c_str(), dbcsCode(separator));
  assignSplitTargets(pieces, targets);
}

void handleSplitU(const char* text, int length) {
  setCommandName("splitU");
  std::string subject, separator;
  std::vector<std::string> targets;
  splitStatement(text, length, subject, separator, targets);
  // The pieces are UTF-16 bytes: only string targets can take them.
  for (const std::string& target : targets) {
    if (!target.empty() && target[0] == '%') {
      errorc(kBadStringVariable, 1);
      return;
    }
  }
  std::vector<std::string> pieces;
  if (!separator.empty()) pieces = splitUtf16(utf16Units(subject).c_str(), firstUnit(separator));
  assignSplitTargets(pieces, targets);
}

void cmd_len(void* vm) {
  setCommandName("len");
  size_t length = 0;
  g_scriptHost.getArgBytes(vm, 2, &length);
  g_scriptHost.returnInt(vm, 1, static_cast<int32_t>(length));
}

void cmd_mid(void* vm) {
  setCommandName("mid");
  const std::string part = midBytes(argBytes(vm, 2), g_scriptHost.getArgInt(vm, 3), g_scriptHost.getArgInt(vm, 4));
  g_scriptHost.returnBytes(vm, 1, part.data(), part.size());
}

void cmd_rand(void* vm) {
  setCommandName("rand");
  g_scriptHost.returnInt(vm, 1, randomInRange(g_scriptHost.getArgInt(vm, 2), g_scriptHost.getArgInt(vm, 3)));
}

void cmd_kana(void* vm) {
  setCommandName("kana");
  std::string text = argBytes(vm, 1);
  convertKana(text, argBytes(vm, 2));
  g_scriptHost.returnBytes(vm, 1, text.data(), text.size());
}

void handleLower(const char* text, int length) { changeCase(text, length, toLowerAscii); }
void handleUpper(const char* text, int length) { changeCase(text, length, toUpperAscii); }
