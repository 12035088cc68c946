// The take-over dialog: another game of the same maker whose settings this one adopts.
#include <string>
#include <vector>

#include "settings/settings.h"
#include "platform/list_dialog.h"
#include "platform/window.h"
#include "runtime/dbcs.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "shell/save_location.h"
#include "shell/save_location_texts.h"

namespace {

// Folder names of the games below makerFolder whose save folder holds a settings file,
// in the order found.
std::vector<std::string> takeOverCandidates(const char* makerFolder, const char* saveFolderName) {
  const std::string tail = std::string(saveFolderName) + "/settinC.dat";
  std::string folder = makerFolder;
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  std::vector<std::string> names;
  for (std::string path : listFiles(folder, "*settinC.dat", 1, "/")) {
    // Listed paths begin with the folder as given; the name is what lies between it and
    // the separator before the save folder.
    if (path.size() <= folder.size() + tail.size() + 1) continue;
    path.erase(0, folder.size());
    toForwardSlashes(path.data());  // double-byte characters stay whole
    if (path.compare(path.size() - tail.size(), tail.size(), tail) != 0) continue;
    if (path[path.size() - tail.size() - 1] != '/') continue;
    names.push_back(path.substr(0, path.size() - tail.size() - 1));
  }
  return names;
}

// The list fills the dialog's width above the two buttons.
constexpr ListDialogLayout kTakeOverLayout = {240, 320, 240, 300, 80, 20, 35, 125};

}  // namespace

std::string showSettingTakeOver(const char* makerFolder, const char* saveFolderName) {
  std::vector<std::string> candidates = takeOverCandidates(makerFolder, saveFolderName);
  // A name the dialog's 64-byte field could not hold is not offered.
  std::erase_if(candidates, [](const std::string& name) { return name.size() > 63; });
  if (candidates.empty()) return {};
  const SaveLocationTexts& t = g_useLocalLanguage == 1 ? kSaveLocationTextsLocal : kSaveLocationTexts;
  std::vector<std::string> rows;
  for (const std::string& name : candidates) rows.push_back(cp932ToUtf8(name));
  ListDialog* dialog = platformOpenListDialog(cp932ToUtf8(t.takeOverTitle).c_str(), cp932ToUtf8(t.takeOverHeading).c_str(),
                                              rows, "Ok", "End", kTakeOverLayout, g_windowMost != 0);
  if (!dialog) {
    reportError(std::string("CreateWindow ") + platformLastError());
    return {};
  }
  std::string chosen;
  for (;;) {
    const ListDialogEvent event = platformListDialogStep(dialog);
    if (event == kListDialogNothing) continue;
    if (event != kListDialogOk) {
      g_quitRequest = 1;  // "End" or the window closed
      break;
    }
    const int row = platformListDialogSelection(dialog);
    // An answer of 0 means no box could be shown: the dialog then takes nothing over
    // rather than wait for an answer that cannot come.
    if (row < 0) {
      if (confirmYesNo(t.noTakeOver) != kAnswerNo) break;
      continue;
    }
    if (confirmYesNo("\"" + candidates[row] + t.inheritQuestion) == kAnswerYes) {
      chosen = candidates[row];
      break;
    }
    platformListDialogClearSelection(dialog);
  }
  platformCloseListDialog(dialog);
  return chosen;
}
