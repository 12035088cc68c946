// Message boxes and the log "Information.txt" in the storage folder.
#include "runtime/log.h"

#include <cstring>
#include <mutex>
#include <thread>
#include <string>

#include "platform/message_box.h"
#include "runtime/dbcs.h"
#include "runtime/files.h"
#include "runtime/paths.h"

namespace {

int show(const char* title, std::string_view message, MessageBoxButtons buttons, MessageBoxIcon icon,
         std::string_view yesText = {}, std::string_view noText = {}) {
  return showMessageBox(title, cp932ToUtf8(message).c_str(), buttons, icon, cp932ToUtf8(yesText).c_str(),
                        cp932ToUtf8(noText).c_str());
}

}  // namespace

int confirmYesNo(std::string_view message) { return show("Confirm", message, kButtonsYesNo, kIconQuestion); }

int confirmYesNoCancel(std::string_view message, std::string_view yesText, std::string_view noText) {
  // The custom texts count only when both are given.
  if (yesText.empty() || noText.empty()) yesText = noText = {};
  return show("Confirm", message, kButtonsYesNoCancel, kIconQuestion, yesText, noText);
}

void showInformation(std::string_view message) { show("Information", message, kButtonsOk, kIconInformation); }

namespace {
// Static initialisation runs on the process's first thread.
const std::thread::id g_mainThreadId = std::this_thread::get_id();
}  // namespace

bool onMainThread() { return std::this_thread::get_id() == g_mainThreadId; }

void appendLogLine(std::string_view text) {
  // Worker threads report too; one line at a time.
  static std::mutex logMutex;
  std::lock_guard<std::mutex> lock(logMutex);
  std::string path = std::string(g_dataFolder) + "Information.txt";
  std::string line(text);
  line += '\n';
  writeStringFile(path.c_str(), line, "a");  // a log that cannot be opened is passed over
}

void reportError(std::string_view message) {
  appendLogLine(message);
  show("Error", message, kButtonsOk, kIconError);
}
