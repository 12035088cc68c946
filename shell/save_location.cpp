// The save-location question and the Documents storage folder.
#include "shell/save_location.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/quit_signal.h"
#include "runtime/dbcs.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "shell/save_location_texts.h"

namespace {

const SaveLocationTexts& locationTexts() { return g_useLocalLanguage == 1 ? kSaveLocationTextsLocal : kSaveLocationTexts; }

// The code-page form of a UTF-8 path, or "" when a character has no code-page form.
std::string codePagePath(const std::string& utf8) {
  if (utf8.empty()) return {};
  unsigned int length = static_cast<unsigned int>(utf8.size());
  char* bytes = utf8_to_sjis(utf8.c_str(), &length);
  if (!bytes) return {};
  std::string cp(bytes, length);
  freeMemory(bytes);
  unsigned int back = static_cast<unsigned int>(cp.size());
  char* again = sjis_to_utf8(cp.c_str(), &back);
  const bool same = again && std::string(again, back) == utf8;
  freeMemory(again);
  return same ? cp : std::string();
}

void writeLocationFile(const char* content) {
  saveDataZlib("save.dat", 0, content, static_cast<uint32_t>(std::strlen(content)));
}

}  // namespace

std::string documentsFolderHostPath() {
  if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg && *xdg) return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/Documents";
}

int makeDocumentsFolder(const char* maker, const char* game) {
  g_dataFolder[0] = 0;
  const std::string host = documentsFolderHostPath();
  std::string folder = codePagePath(host);
  if (folder.empty()) {
    reportError(std::string(locationTexts().documentsUnusable) + host);
    return 0;
  }
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  folder = folder + "\\" + maker + "\\" + game + "\\";
  // Room is left for the save folder's name ("saveE/").
  if (folder.size() + 6 > 255) {
    reportError(std::string(locationTexts().pathTooLong) + folder);
    return 0;
  }
  std::memcpy(g_dataFolder, folder.c_str(), folder.size() + 1);
  return 1;
}

void askSaveLocation(const char* maker, const char* game) {
  for (;;) {
    // A quit signal while the player keeps answering No ends the questions as Cancel does.
    if (platformQuitSignal()) {
      g_quitRequest = 1;
      return;
    }
    const int answer = confirmYesNoCancel(locationTexts().askDocuments, "", "");
    if (answer == kAnswerYes) {
      // A Documents folder that cannot be used leaves only the game folder to offer.
      if (makeDocumentsFolder(maker, game) &&
          confirmYesNo(std::string(locationTexts().createDocuments) + g_dataFolder) == kAnswerYes) {
        writeLocationFile("1");
        return;
      }
      g_dataFolder[0] = 0;
    } else if (answer == kAnswerNo) {
      if (confirmYesNo(locationTexts().useGameFolder) == kAnswerYes) {
        writeLocationFile("");
        return;
      }
    } else {
      g_quitRequest = 1;
      return;
    }
  }
}
