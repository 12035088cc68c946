// Message boxes and the log "Information.txt" in the storage folder.
#include "runtime/log.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <string>

#include "platform/message_box.h"
#include "runtime/dbcs.h"
#include "runtime/files.h"
#include "runtime/messages.h"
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

uint64_t g_logLimit = uint64_t{64} << 20;

namespace {

// Worker threads report too; one line at a time.
std::mutex g_logMutex;
// The log that has reached its limit in this run; nothing more is written to it.
std::string g_fullLog;

bool logEndsWith(const std::string& path, const std::string& tail) {
  FILE* f = openHostFile(path.c_str(), "rb");
  if (!f) return false;
  std::string read(tail.size(), '\0');
  const bool ok = std::fseek(f, -static_cast<long>(tail.size()), SEEK_END) == 0 &&
                  std::fread(read.data(), 1, read.size(), f) == read.size();
  std::fclose(f);
  return ok && read == tail;
}

}  // namespace

void appendLogLine(std::string_view text) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  const std::string path = std::string(g_dataFolder) + "Information.txt";
  if (path == g_fullLog) return;
  FILE* f = openHostFile(path.c_str(), "ab");
  if (!f) return;  // a log that cannot be opened is passed over
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  const std::string line = textModeBytes(std::string(text) + '\n');
  if (size < 0 || static_cast<uint64_t>(size) + line.size() <= g_logLimit) {  // < 0: no file size (a pipe)
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
    return;
  }
  // A runaway script must not fill the disk: one closing line, then nothing more. A log
  // that an earlier run closed already ends with that line.
  std::fclose(f);
  g_fullLog = path;
  const std::string last = textModeBytes(std::string(kLogLimitReached) + '\n');
  if (!logEndsWith(path, last)) writeStringFile(path.c_str(), last, "ab");
}

bool restartLog() {
  std::lock_guard<std::mutex> lock(g_logMutex);
  const std::string path = std::string(g_dataFolder) + "Information.txt";
  if (!writeStringFile(path.c_str(), "", "w")) return false;
  if (path == g_fullLog) g_fullLog.clear();
  return true;
}

void reportError(std::string_view message) {
  appendLogLine(message);
  show("Error", message, kButtonsOk, kIconError);
}
