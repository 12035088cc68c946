// The scan of a read-ahead pass over the coming lines.
#include "images/lookahead_scan.h"

#include <cstring>

#include "runtime/convert.h"
#include "runtime/crc.h"
#include "runtime/dbcs.h"
#include "runtime/paths.h"
#include "runtime/regexp.h"

boost::unordered_flat_map<uint32_t, std::string> g_lookaheadRules;
boost::unordered_flat_map<uint32_t, std::string> g_lookaheadRulesAlt;
boost::unordered_flat_map<uint32_t, std::string> g_lookaheadStops;

namespace {

// 【 and 】 in the text code page.
constexpr char kOpenBracket[] = "\x81\x79";
constexpr char kCloseBracket[] = "\x81\x7A";

// A text shorter than two bytes compares unequal, so it never counts as a bracket line.
bool startsWithBracket(const std::string& text) { return text.compare(0, 2, kOpenBracket) == 0; }
// Only ASCII letters count, so a double-byte lead byte never starts a statement.
bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The rule's image name for an argument text: the substitution (the text itself when
// nothing matches) with backslashes made slashes.
std::string deriveName(const std::string& expression, const std::string& argument) {
  std::string name = replaceRegexpCopy(g_regexpDll, argument, expression);
  toForwardSlashes(name.data());  // double-byte characters stay whole
  return name;
}

}  // namespace

// A later rule for the same command, or for any command with the same crc32_hash, replaces the
// earlier one.
void setLookaheadRule(const char* command, const char* expression, int face) {
  (face ? g_lookaheadRulesAlt : g_lookaheadRules)[crc32_hash(command)] = expression;
}

void addLookaheadStop(const char* name) { g_lookaheadStops[crc32_hash(name)] = name; }

void addLookaheadName(LookaheadNameMap& names, const std::string& name) {
  const uint32_t key = crc32_hash(name.c_str());
  if (key) names[key] = name;
}

void addSmallFaceVariant(LookaheadNameMap& names, const char* voiceText, char* face) {
  char code[4] = {};
  std::strncpy(code, voiceText, 3);
  // For code "312", 312 % 300 = 12 and the face goes on; "105" returns here.
  if (atoi10(code) % 300 >= 100) return;
  const size_t length = std::strlen(face);
  if (length < 7) return;
  char& size = face[length - 5];
  if (size != 'M' && size != 'L') return;
  // For face "ch01_aM_L.bmp" (13 bytes), face[8] 'L' and face[6] 'M' both become 'S', giving
  // "ch01_aS_S.bmp". The change stays in the buffer, so later lines find 'S' and add no second
  // variant until a face rule writes a new name.
  size = 'S';
  face[6] = 'S';
  addLookaheadName(names, face);
}

void scanLookaheadLines(const std::vector<std::vector<std::string>>& lines, size_t first, LookaheadNameMap& names,
                        char* face) {
  face[0] = 0;
  for (size_t i = first; i < lines.size(); ++i) {
    const std::vector<std::string>& line = lines[i];
    const std::string head = line.empty() ? std::string() : line[0];
    const unsigned char c = head.empty() ? 0 : static_cast<unsigned char>(head[0]);
    if (c == 0 || c == '*') continue;
    if (startsWithBracket(head)) {
      // Bracket lines only matter while a face name is held.
      if (!face[0]) continue;
      size_t afterComma = 0;
      for (size_t p = 2; p < head.size();) {
        // Once a first comma is seen, the next comma or 】 passes the text from afterComma + 1 on
        // to addSmallFaceVariant and ends the line. A 】 before any comma ends it with nothing
        // entered.
        if (head.compare(p, 2, kCloseBracket) == 0 || head[p] == ',') {
          const bool closing = head[p] != ',';
          if (afterComma && afterComma + 1 <= head.size()) {
            addSmallFaceVariant(names, head.c_str() + afterComma + 1, face);
            break;
          }
          if (closing) break;
          afterComma = p + 1;
        }
        // A lead byte and its trail byte are stepped over together, so a trail byte equal to ','
        // or 0x81 is never taken for a delimiter.
        p += g_leadByteSet[static_cast<unsigned char>(head[p])] && p + 1 < head.size() ? 2 : 1;
      }
      continue;
    }
    if (!isLetter(c)) continue;
    const uint32_t command = crc32_hash(head.c_str());
    const std::string argument = line.size() > 1 ? line[1] : std::string();
    if (auto rule = g_lookaheadRules.find(command); rule != g_lookaheadRules.end()) {
      const std::string name = deriveName(rule->second, argument);
      // Returning ends the whole scan at once, so the stop name, this line's face rule and every
      // later line are left out.
      if (g_lookaheadStops.contains(crc32_hash(name.c_str()))) return;
      addLookaheadName(names, name);
    }
    if (auto rule = g_lookaheadRulesAlt.find(command); rule != g_lookaheadRulesAlt.end()) {
      // An argument of 8 bytes or fewer drops the held face, so the following bracket lines add no
      // variant until another face rule appears.
      if (argument.size() <= 8) {
        face[0] = 0;
      } else {
        const std::string name = deriveName(rule->second, argument);
        addLookaheadName(names, name);
        // A name that does not fit the face buffer gets no variants.
        if (name.size() < kLookaheadFaceBytes)
          std::memcpy(face, name.c_str(), name.size() + 1);
        else
          face[0] = 0;
      }
    }
  }
}

std::vector<std::string> scanVoiceNames(const std::vector<std::vector<std::string>>& lines, size_t first) {
  std::vector<std::string> voices;
  for (size_t i = first; i < lines.size(); ++i) {
    const std::string head = lines[i].empty() ? std::string() : lines[i][0];
    const unsigned char c = head.empty() ? 0 : static_cast<unsigned char>(head[0]);
    if (c == 0 || c == '*' || isLetter(c)) continue;
    // A line that is not blank, a label, a statement or a bracket line ends the search, and the
    // names gathered so far are returned.
    if (!startsWithBracket(head)) break;
    size_t lastComma = 0;
    for (size_t p = 2; p < head.size();) {
      if (head[p] == ',') {
        if (lastComma) voices.push_back(head.substr(lastComma + 1, p - lastComma - 1));
        lastComma = p;
      } else if (head.compare(p, 2, kCloseBracket) == 0) {
        // For 【Ann,v01,v02】, the second comma pushes "v01" and 】 pushes "v02". A 【Ann】 line with
        // no comma is passed over, and the search goes on.
        if (!lastComma) break;
        voices.push_back(head.substr(lastComma + 1, p - lastComma - 1));
        return voices;
      }
      p += g_leadByteSet[static_cast<unsigned char>(head[p])] && p + 1 < head.size() ? 2 : 1;
    }
  }
  return voices;
}
