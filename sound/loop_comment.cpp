// The loop points of an Ogg file, read from its comments.
#include "sound/loop_comment.h"

#include <cstring>
#include <string>
#include <vector>

#include "runtime/convert.h"
#include "runtime/keyvalue.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "sound/sound_messages.h"

namespace {

constexpr size_t kLoopTextBytes = 64;  // keyword and value buffers

}  // namespace

int parseLoopPoints(char* const* comments, const char* name, int32_t sampleRate, int64_t totalSamples,
                    int32_t points[3]) {
  if (!comments) return 0;
  const char* comment = nullptr;
  for (char* const* c = comments; *c; ++c)
    if (std::strstr(*c, "COMMENT")) {
      comment = *c;
      break;
    }
  if (!comment) return 0;
  const char* first = std::strchr(comment, '=');
  if (!first) return 0;
  ++first;
  const char* end = std::strchr(first, '=');
  std::string value(first, end ? static_cast<size_t>(end - first) : std::strlen(first));
  if (value.size() >= kLoopTextBytes) {
    errorc(nameAsWritten(name) + kLoopValueTooLong, 1);
    return 0;
  }
  char text[kLoopTextBytes];
  std::memcpy(text, value.c_str(), value.size() + 1);
  const char* trimmed = trimInPlace(text);
  if (!*trimmed) return 0;
  size_t keywordLength = 0;
  while ((trimmed[keywordLength] >= 'A' && trimmed[keywordLength] <= 'Z') ||
         (trimmed[keywordLength] >= 'a' && trimmed[keywordLength] <= 'z'))
    ++keywordLength;
  const std::string keyword(trimmed, keywordLength);
  const bool inTime = keyword == "setTime";
  if (!inTime && keyword != "setSample") return 0;
  const char* rest = trimmed + keywordLength;
  const std::vector<std::string> pieces = splitQuoted(rest, std::strlen(rest), ',');
  if (pieces.size() != 3) {
    errorc(nameAsWritten(name) + kLoopArgumentCount, 1);
    return 0;
  }
  for (int k = 0; k < 3; ++k) {
    // Milliseconds become samples in 128 bits, where no 64-bit value can overflow.
    __int128 v = atoll10(pieces[k].c_str());
    if (inTime) v = v * sampleRate / 1000;
    // An end past the stream's end is where the stream ends anyway; a point the loop goes
    // back to past it would read nothing for ever.
    if (k == 2 && v > totalSamples) v = totalSamples;
    if (v < 0 || v > totalSamples || v > INT32_MAX) {
      errorc(nameAsWritten(name) + kLoopPointOutOfRange, 1);
      return 0;
    }
    points[k] = static_cast<int32_t>(v);
  }
  return 1;
}
