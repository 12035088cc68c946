// Texts in a save state that hold the format's own separators. A state whose texts are
// all plain is written as it always was; when one is not, every text of that state is
// written with its separators as "%" and two hexadecimal digits, and the state carries a
// line that tells the reader so. A state without that line is read as it stands. Plain
// texts hold no "%" with two hexadecimal digits after it, so a state that its comment
// makes an escaped one (the comment is added when the state is saved or pushed) reads
// them back as they were.
#include <cstring>

#include "persist/save_format.h"
#include "runtime/dbcs.h"
#include "script/script.h"

namespace {

bool g_escapeTexts = false;
bool g_textNeedsEscape = false;

// Bytes that cut a value or a record, open a quoted run, end a line or start an escape.
constexpr bool isSeparator(unsigned char c) {
  return c == '%' || c == ',' || c == '"' || c == '\'' || c == '|' || c == '\n' || c == '\r';
}
constexpr bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }

// An escaped text has every byte the reader might not give back as it stands: a separator
// anywhere, a blank at either end (values are trimmed), and a cut lead byte at the end, which
// would pair with the byte that follows the text.
bool mustEscape(std::string_view text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (isSeparator(c)) return true;
  if ((i == 0 || i + 1 == text.size()) && isBlank(c)) return true;
  return i + 1 == text.size() && endsInCutLeadByte(text);
}

bool blankNextTo(std::string_view text, size_t i) {
  return (i > 0 && isBlank(static_cast<unsigned char>(text[i - 1]))) ||
         (i + 1 < text.size() && isBlank(static_cast<unsigned char>(text[i + 1])));
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "%" and two hexadecimal digits: what the reader of an escaped state decodes.
bool escapeAt(std::string_view text, size_t i) {
  return text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0;
}

// Whether a text written as it stands in its place would not read back as it was. A text
// holding an escape does not either: the state's comment, appended later, may make the
// state an escaped one, and then a plain text must read back the same.
bool unreadable(std::string_view text, SaveTextPlace place) {
  const size_t n = text.size();
  if (n == 0) return false;
  if (endsInCutLeadByte(text)) return true;
  const bool blankEnds = isBlank(static_cast<unsigned char>(text[0])) || isBlank(static_cast<unsigned char>(text[n - 1]));
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r' || escapeAt(text, i)) return true;
    switch (place) {
      case SaveTextPlace::kValue:  // one value among others
        if (c == ',' || c == '"' || c == '\'' || blankEnds) return true;
        break;
      case SaveTextPlace::kRecordField:  // one field of a "|" record among others
        if (c == ',' || c == '"' || c == '\'' || c == '|' || blankEnds) return true;
        break;
      case SaveTextPlace::kJoinedValues:  // the whole line, its pieces joined again by ","
        if (c == '"' || c == '\'' || blankEnds || (c == ',' && blankNextTo(text, i))) return true;
        break;
      case SaveTextPlace::kQuotedItem:  // between single quotes
        if (c == '\'') return true;
        break;
      case SaveTextPlace::kQuotedValue:  // the whole line between double quotes
        break;
    }
  }
  return false;
}

}  // namespace

void beginSaveTexts(bool escape) {
  g_escapeTexts = escape;
  g_textNeedsEscape = false;
}

bool saveTextsNeedEscape() { return g_textNeedsEscape; }

void appendEscapedSaveText(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (mustEscape(text, i)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

void appendSaveText(std::string& out, const char* text, size_t capacity, SaveTextPlace place) {
  const std::string_view t(text, strnlen(text, capacity));
  if (g_escapeTexts) {
    appendEscapedSaveText(out, t);
    return;
  }
  if (!g_textNeedsEscape && unreadable(t, place)) g_textNeedsEscape = true;
  out += t;
}

std::string decodeSaveText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (escapeAt(text, i)) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool saveTextsEscaped(const KeyValueViews& lines) { return lines.keys.contains(kSaveEscapeKey); }

void declareEscapedString(const char* item, int length) {
  const std::string_view whole(item, static_cast<size_t>(length));
  const size_t equals = whole.find('=');
  if (equals == std::string_view::npos) return;
  std::string_view text = whole.substr(equals + 1);
  while (!text.empty() && isBlank(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  if (text.size() < 2) return;
  *declareStringVariable(whole.substr(0, equals)) = decodeSaveText(text.substr(1, text.size() - 2));
}

void appendSaveComment(std::string& state, std::string_view comment) {
  // The comment is the line's first value. A plain state's texts read back alike with the
  // escape line in front of them.
  const bool escape = state.starts_with(kSaveEscapeLine) || unreadable(comment, SaveTextPlace::kValue);
  if (escape && !state.starts_with(kSaveEscapeLine)) state.insert(0, kSaveEscapeLine);
  state += "Comment=";
  if (escape) appendEscapedSaveText(state, comment);
  else state += comment;
  state += '\n';
}

bool decodeSaveTexts(const KeyValueViews& stored, KeyValueViews& decoded, std::string& storage) {
  if (!saveTextsEscaped(stored)) return false;
  decoded = stored;
  size_t bytes = 0;
  for (const std::string_view v : stored.values) bytes += v.find('%') != std::string_view::npos ? v.size() : 0;
  // Decoded texts are never longer, so the views into the storage stay where they are.
  storage.clear();
  storage.reserve(bytes);
  for (const auto& [key, run] : stored.keys) {
    // Variable items and backlog image records are cut further first; their readers decode.
    if (key == "String" || key.starts_with("msgImage")) continue;
    for (uint32_t i = run.first; i < run.first + run.count; ++i) {
      const std::string_view v = stored.values[i];
      if (v.find('%') == std::string_view::npos) continue;
      const size_t at = storage.size();
      storage += decodeSaveText(v);
      decoded.values[i] = std::string_view(storage).substr(at);
    }
  }
  return true;
}
