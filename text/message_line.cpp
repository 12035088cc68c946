// The message-line step of the line loop (see message_line.h).
#include "text/message_line.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "settings/settings.h"
#include "runtime/dbcs.h"
#include "runtime/log.h"
#include "script/script.h"
#include "text/backlog.h"
#include "text/message_layout.h"
#include "text/text_messages.h"

namespace {

constexpr unsigned char kLead = 0x81, kOpenName = 0x79, kCloseName = 0x7A;  // 【 】

int lengthOfLine(const std::vector<ScriptLine>& lines, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(lines.size()) || lines[index].empty()) return 0;
  return static_cast<int>(lines[index][0].size());
}

void stopSkipMode() {
  g_modeChange = 0x21;
  g_skipMode = g_skipping = 0;
}

// A message that opens with "【name】" keeps the name in the backlog entry; the text starts
// after it, or on the next line when the name stands alone.
void takeSpeakerName(const std::string& text) {
  const int len = static_cast<int>(text.size());
  if (len < 2 || static_cast<unsigned char>(text[0]) != kLead || static_cast<unsigned char>(text[1]) != kOpenName)
    return;
  int i = 2;
  while (i < len && !(i + 1 < len && static_cast<unsigned char>(text[i]) == kLead &&
                      static_cast<unsigned char>(text[i + 1]) == kCloseName))
    i += isLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  if (i > len) i = len;
  if (i < len) {
    const int n = std::min(i - 2, kLogNameBytes - 1);
    int m = 0;  // the name is cut on a character boundary
    while (m < n) {
      const int step = isLeadByte(static_cast<unsigned char>(text[2 + m])) ? 2 : 1;
      if (m + step > n) break;
      m += step;
    }
    std::memcpy(g_logName[g_logIndex], text.data() + 2, m);
    g_logName[g_logIndex][m] = 0;
    g_logNameLength = m;
  }
  if (i + 2 < len) {
    g_messTextPos = i + 2;
  } else {
    ++g_currentLine;
    ++g_preparedMessageLine;
    g_messTextPos = 0;
  }
}

}  // namespace

void markAlreadyRead(int32_t line, ReadBlockMap& map) {
  auto it = map.find(line);
  if (it == map.end()) {
    reportAtMessageLine(std::string(kMsgReadCheckMiss) + std::to_string(line) + "/" + std::to_string(map.size()));
  } else {
    uint32_t& flag = it->second;
    // While a targeted jump runs, the blocks it passes are neither marked nor judged.
    if (!applyJumpTarget(line, flag)) {
      g_alreadyRead = static_cast<int>(flag);
      if (!flag) {
        flag = 1;
        if (g_skipMode) {
          if (g_alreadyReadAutoSkip & 2) {
            g_alreadyReadAutoSkip = 1;
            stopSkipMode();
          } else if (!g_alreadyReadSkip) {
            stopSkipMode();
          }
        }
        if (g_jumpMode) endJumpMode();  // a jump stops at the first text not read yet
      } else if (!g_skipMode && !g_autoMode && g_alreadyReadAutoSkip) {
        g_skipMode = 1;
        g_modeChange = 3;
        g_alreadyReadAutoSkip = 3;
      }
    }
  }
  const int e = g_logIndex;
  g_logScript[e] = runningScriptKey();
  g_logLine[e] = static_cast<uint16_t>(line);
  g_logSaveDepth[e] = static_cast<uint16_t>(g_saveStackDepth);
  g_logSaveFlags[e] = static_cast<uint8_t>(g_saveFlag);
}

int runMessageLine() {
  const std::vector<ScriptLine>& lines = g_scriptLevels[g_currentLevel];
  if (g_logIndex < 0 || g_logIndex >= kLogEntries) g_logIndex = 0;
  if (g_currentLine != g_preparedMessageLine && g_logText[g_logIndex][0] == 0) {
    g_messageStartLine = g_preparedMessageLine = g_currentLine;
    g_messageScriptKey = runningScriptKey();
    takeSpeakerName(lines[g_currentLine][0]);
    static ReadBlockMap none;
    markAlreadyRead(g_messageStartLine, g_currentReadState ? *g_currentReadState : none);
    // A fast-forward that ended here takes "load_lb" first (the switch its end asked for);
    // the loop then enters the message line again and lays the message out.
    if (g_levelSwitch != 0) {
      --g_currentLine;
      return 2;
    }
    if (g_preMessGosub) {
      // The routine returns to the line before, so the loop enters the message line again.
      --g_currentLine;
      if (gosubToLabel(g_preMessGosub)) return 2;
      ++g_currentLine;
    }
  }
  g_preparedMessageLine = -1;
  if (g_currentLine >= static_cast<int32_t>(lines.size()) || lines[g_currentLine].empty()) return 1;
  const std::string& text = lines[g_currentLine][0];
  if (!layoutMessageLine(text.c_str(), static_cast<int>(text.size()), lengthOfLine(lines, g_currentLine + 1),
                         lengthOfLine(lines, g_currentLine + 2)))
    return 0;
  if (g_sufMessGosub && g_messWait) {
    // A wait inside the line: the loop enters the line again after the routine and the
    // layout resumes there.
    const int back = g_messTextPos != 0 ? 1 : 0;
    g_currentLine -= back;
    if (gosubToLabel(g_sufMessGosub)) return 2;
    g_currentLine += back;
  }
  return 1;
}
