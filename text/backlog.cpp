// The backlog ring (see backlog.h). Static storage: zero at start-up.
#include "text/backlog.h"

#include <cstring>

#include "script/script.h"
#include "runtime/dbcs.h"

// Parallel arrays: every field of entry e, from its text and speaker name to its script key, line,
// save depth, screen transform, line count, save flag and snapshots, sits at index e.
char g_logText[kLogEntries][kLogTextBytes];
char g_logName[kLogEntries][kLogNameBytes];
uint64_t g_logScript[kLogEntries];
uint16_t g_logLine[kLogEntries], g_logSaveDepth[kLogEntries];
uint16_t g_logScreenX[kLogEntries], g_logScreenY[kLogEntries], g_logScreenW[kLogEntries], g_logScreenH[kLogEntries];
uint8_t g_logLineCounts[kLogEntries], g_logSaveFlags[kLogEntries];
int g_logIndex = 0;
// Starts at one valid entry, the same count clearBacklog restores.
int g_logCount = 1;
int g_saveFlag = 1;
int g_saveStackDepth = 0;
std::string g_pushedState;
int g_logTextPos = 0;
int g_logNameLength = 0;

void clearBacklog() {
  std::memset(g_logText, 0, sizeof g_logText);
  std::memset(g_logName, 0, sizeof g_logName);
  std::memset(g_logScript, 0, sizeof g_logScript);
  std::memset(g_logLine, 0, sizeof g_logLine);
  std::memset(g_logSaveDepth, 0, sizeof g_logSaveDepth);
  std::memset(g_logScreenX, 0, sizeof g_logScreenX);
  std::memset(g_logScreenY, 0, sizeof g_logScreenY);
  std::memset(g_logScreenW, 0, sizeof g_logScreenW);
  std::memset(g_logScreenH, 0, sizeof g_logScreenH);
  std::memset(g_logLineCounts, 0, sizeof g_logLineCounts);
  std::memset(g_logSaveFlags, 0, sizeof g_logSaveFlags);
  std::memset(g_logImages, 0, sizeof g_logImages);
  g_logIndex = g_logTextPos = g_logNameLength = 0;
  g_logCount = 1;
}

int logEntryOfAge(int age) {
  if (age < 0 || age >= kLogEntries) return -1;
  // Ages run backwards from the current entry and wrap. With g_logIndex 3, age 5 gives -2, which
  // becomes 198.
  const int e = g_logIndex - age;
  return e < 0 ? e + kLogEntries : e;
}

int appendLogText(const char* bytes, int n) {
  if (g_logIndex < 0 || g_logIndex >= kLogEntries) return 0;
  // An out-of-range position is pulled to the last byte, where room is 0, so nothing is copied and
  // the entry is only re-terminated there.
  if (g_logTextPos < 0 || g_logTextPos >= kLogTextBytes) g_logTextPos = kLogTextBytes - 1;
  char* entry = g_logText[g_logIndex];
  // One byte is kept back for the terminating zero.
  const int room = kLogTextBytes - 1 - g_logTextPos;
  // What fits whole is copied as it is; only a cut needs the character boundaries.
  int m = n <= room ? n : 0;
  while (m < n) {
    // A lead byte that is the last input byte counts as one byte. With room 3 and two double-byte
    // characters (4 bytes), m stops at 2.
    const int step = isLeadByte(static_cast<unsigned char>(bytes[m])) && m + 1 < n ? 2 : 1;
    if (m + step > room) break;
    m += step;
  }
  std::memcpy(entry + g_logTextPos, bytes, m);
  g_logTextPos += m;
  entry[g_logTextPos] = 0;
  return m;
}
