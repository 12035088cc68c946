// loadSetting, saveSetting, loadInitialization and saveAlready.
#include "persist/setting_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "persist/already_file.h"
#include "settings/settings.h"
#include "persist/settings_file.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "shell/shell.h"

namespace {

constexpr char kSettingsFileName[] = "settinC.dat";

// Sets g_dataFolder from the location file: with content the Documents folder, empty the
// game folder (which becomes the current folder again). False when it cannot be opened.
bool followLocationFile(const std::string& path, const char* maker, const char* game) {
  FILE* f = openHostFile(path.c_str(), "rb");
  bool documents = false;
  if (f) {
    documents = std::fgetc(f) != EOF;
    std::fclose(f);
  } else if (errno == EINVAL) {
    // Something other than a file in its place (a FIFO, a device) is refused at once, and
    // the game folder serves this run: no answer to the question could be stored there.
    reportFileFailure(path, EINVAL);
  } else {
    return false;
  }
  if (documents) {
    makeDocumentsFolder(maker, game);
    return true;
  }
  // The game folder is the current folder here (the engine starts in it).
  g_dataFolder[0] = 0;
  getProgramFolder(g_gameFolder);
  return true;
}

// The folder in which the other games of the maker keep theirs: g_dataFolder less the
// game's folder name and its separator.
std::string makerFolderOf(const char* game) {
  const size_t data = std::strlen(g_dataFolder);
  const size_t cut = std::strlen(game) + 1;
  return data > cut ? std::string(g_dataFolder, data - cut) : std::string();
}

// Reads another game's settings as ours, without its play time, and writes them at
// once. An empty name means none was chosen.
void takeOverSettings(const std::string& makerFolder, const std::string& chosen, const char* saveFolderName) {
  if (chosen.empty()) {
    readSettingsFile();
    return;
  }
  const std::string path = makerFolder + chosen + "\\" + saveFolderName + "\\" + kSettingsFileName;
  if (path.size() > 255) {
    reportError("loadSetting\n" + path);
    readSettingsFile();
    return;
  }
  readSettingsFile(path.c_str());
  g_totalTime = 0;
  saveSettingBody();
}

}  // namespace

void loadSettingBody(const char* maker, const char* game, int language) {
  g_useLocalLanguage = language == 0 ? 1 : 0;
  const char* saveFolderName = g_useLocalLanguage ? "save" : "saveE";
  const std::string languageLocation = std::string(saveFolderName) + "/save.dat";

  // The location file: "save.dat" in the game folder, or one in the language's save folder.
  const int k = (getPathKind("save.dat") == 0 ? 2 : 0) + (getPathKind(languageLocation.c_str()) == 0 ? 1 : 0);
  const std::string location = k == 1 ? languageLocation : "save.dat";
  if (k == 0 || !followLocationFile(location, maker, game)) {
    askSaveLocation(maker, game);
    if (g_quitRequest) return;
  }

  // g_dataFolder leaves room for the save folder's name (makeDocumentsFolder).
  const std::string saveFolder = std::string(g_dataFolder) + saveFolderName + "/";
  std::memcpy(g_saveFolder, saveFolder.c_str(), std::min(saveFolder.size() + 1, sizeof g_saveFolder));
  g_saveFolder[sizeof g_saveFolder - 1] = 0;
  g_settingsPath = std::string(g_saveFolder) + kSettingsFileName;

  if (!g_dataFolder[0] || getPathKind(g_settingsPath.c_str()) == 0) {
    readSettingsFile();
  } else {
    const std::string makerFolder = makerFolderOf(game);
    const std::string chosen = showSettingTakeOver(makerFolder.c_str(), saveFolderName);
    if (g_quitRequest) return;
    takeOverSettings(makerFolder, chosen, saveFolderName);
  }
  readAlreadyFile();
  applySoundSettings();
  createAlphaCursor(g_cursorFile);
}

void cmd_loadSetting(void* vm) {
  setCommandName("loadSetting");
  const std::string maker = argString(vm, 1);
  const std::string game = argString(vm, 2);
  loadSettingBody(maker.c_str(), game.c_str(), g_scriptHost.getArgInt(vm, 3));
}

void cmd_saveSetting(void*) {
  setCommandName("saveSetting");
  saveSettingBody();
}

void cmd_loadInitialization(void*) { setCommandName("loadInitialization"); }

void cmd_saveAlready(void*) {
  setCommandName("saveAlready");
  writeAlreadyFile();
}
