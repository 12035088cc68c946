// Converting the texts and names pack stores from UTF-8 to Shift-JIS; see pack_text.h.
#include "tools/pack/pack_text.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "runtime/dbcs.h"
#include "runtime/system_text.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

size_t lineOf(const std::string& text, size_t at) {
  return 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Whether the UTF-8 character has a Shift-JIS form (a NUL byte stays one).
bool hasShiftJisForm(int32_t u) { return u == 0 || (u <= 0xFFFF && g_unicodeToDbcs[u] != 0); }

// Where the first character that is not well-formed UTF-8, and the first without a
// Shift-JIS form, start in text[from..]; npos for none.
void findFaults(std::string_view text, size_t from, size_t& malformed, size_t& unmappable) {
  malformed = unmappable = std::string::npos;
  for (size_t at = from; at < text.size();) {
    const size_t start = at;
    const int32_t u = readUtf8Char(text, at);
    if (u < 0) {
      malformed = start;
      return;
    }
    if (unmappable == std::string::npos && !hasShiftJisForm(u)) unmappable = start;
  }
}

std::string toShiftJis(std::string_view utf8) {
  if (utf8.empty()) return {};
  unsigned int length = static_cast<unsigned int>(utf8.size());
  char* bytes = utf8_to_sjis(utf8.data(), &length);
  std::string out = bytes ? std::string(bytes, length) : std::string();
  freeMemory(bytes);
  return out;
}

}  // namespace

TextConversion utf8TextToShiftJis(const std::string& text, std::string& out) {
  const size_t from = text.compare(0, kUtf8Mark.size(), kUtf8Mark) == 0 ? kUtf8Mark.size() : 0;
  size_t malformed, unmappable;
  findFaults(text, from, malformed, unmappable);
  TextConversion result{TextFate::Converted};
  if (malformed != std::string::npos) {
    if (isSystemText(text)) {
      out = text;
      return {TextFate::KeptAsShiftJis};
    }
    result.fate = TextFate::NotUtf8;
    result.line = lineOf(text, malformed);
    result.utf16 = text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0;
    return result;
  }
  if (unmappable != std::string::npos) {
    result.fate = TextFate::NoShiftJisForm;
    result.line = lineOf(text, unmappable);
    result.shiftJis = isSystemText(text);
    return result;
  }
  out = toShiftJis(std::string_view(text).substr(from));
  return result;
}

bool utf8NameToShiftJis(const std::string& name, std::string& out) {
  size_t malformed, unmappable;
  findFaults(name, 0, malformed, unmappable);
  if (malformed != std::string::npos || unmappable != std::string::npos) return false;
  out = toShiftJis(name);
  return true;
}
