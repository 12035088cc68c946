// Engine start-up and teardown.
#include "app/startup.h"

#include <algorithm>
#include <ctime>
#include <iterator>

#include "graphics/graphics.h"
#include "images/images.h"
#include "persist/persist.h"
#include "platform/clock.h"
#include "platform/startup_timeline.h"
#include "runtime/crc.h"
#include "runtime/log.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"


namespace {

// 、 。 ） 」 』 as Shift-JIS codes and as UTF-16 code units.
constexpr uint32_t kLineStartForbidden[] = {0x8141, 0x8142, 0x816A, 0x8176, 0x8178,
                                            0x3001, 0x3002, 0xFF09, 0x300D, 0x300F};

}  // namespace

int startScriptEngine() {
  installEngineHooks();
  g_startScriptKey = crc64_hash(g_levelScriptNames[0]);
  g_secondScriptKey = crc64_hash(g_levelScriptNames[1]);
  if (!g_labelMap.empty()) return 1;

  seedRandom(static_cast<uint32_t>(std::time(nullptr)));
  readArchiveIndex();
  startupMark("archive index read");
  // The image tables are built at their first use, or by a worker once the first frame
  // is shown (buildImageTablesInBackground).
  registerImageKernelSelectors();
  registerCommands(g_commandMap);
  startupMark("commands registered");
  provideScriptHelperBody("SetRenderTarget2", cmd_SetRenderTarget2);
  g_lineStartForbidden.insert(std::begin(kLineStartForbidden), std::end(kLineStartForbidden));
  std::fill(std::begin(g_saveProtect), std::end(g_saveProtect), 0);

  if (!loadScriptArchives(g_useLocalLanguage) || g_quitRequest) return 0;
  if (!g_loadedScripts.contains(g_startScriptKey)) {
    reportError(kStartScriptMissing);
    return 0;
  }
  if (!readScript(g_startScriptKey, g_scriptLevels[0])) return 0;
  const bool hasSecond = g_scriptIndexPresent ? g_scriptFileIndex.contains(g_secondScriptKey)
                                              : g_scriptNames.contains(g_secondScriptKey);
  if (hasSecond && !readScript(g_secondScriptKey, g_scriptLevels[1])) return 0;
  g_sessionStart = timeGetTime();
  startupMark("scripts read");
  return 1;
}

void clearSessionContainers() {
  clearControlFlowState();
  clearSubroutineState();
  clearTextBuffers();
  g_userFunctionNames.clear();
}

void teardownScriptEngine() {
  // A run in which loadSetting chose no settings file writes none.
  if (!g_settingsPath.empty()) saveSettingBody();
  clearSessionContainers();
  endExternalPlayer();
  shutdownRenderer();
  shutdownSound();
  for (auto& level : g_scriptLevels) level.clear();
  g_lineStartForbidden.clear();
  g_intVariables.clear();
  g_stringVariables.clear();
  g_labelMap.clear();
  g_scriptNames.clear();
  g_loadedScripts.clear();
  g_currentReadState = nullptr;
  g_dataFileIndex.clear();
  g_scriptFileIndex.clear();
}

int runScriptEngine() {
  if (!startScriptEngine()) {
    if (!g_quitRequest) g_runFailed = 1;  // reported; a quit asked for during the start is none
    return 0;
  }
  applyTestSettings();
  runLineLoop();
  teardownScriptEngine();
  return 1;
}
