// Message boxes and the log "Information.txt" in the storage folder.
#include "runtime/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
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

// Worker threads report too; one report at a time.
std::mutex g_logMutex;
// The log that has reached its limit in this run; nothing more is written to it.
std::string g_fullLog;
// The log that could not take a report in this run: the later ones go to standard error.
std::string g_failedLog;
// Until the log is first restarted (the machine report at `screen`), what is appended is
// also kept here: the restart empties the file that holds it.
bool g_logStarted = false;
std::vector<std::string> g_earlyReports;
size_t g_earlyBytes = 0;
constexpr size_t kEarlyReportsMax = size_t{256} << 10;

bool logEndsWith(const std::string& host, const std::string& tail) {
  FILE* f = hostOpenRegularFile(host, "rb");
  if (!f) return false;
  std::string read(tail.size(), '\0');
  const bool ok = std::fseek(f, -static_cast<long>(tail.size()), SEEK_END) == 0 &&
                  std::fread(read.data(), 1, read.size(), f) == read.size();
  std::fclose(f);
  return ok && read == tail;
}

// Standard error takes the log's reports as the system's text, with plain line ends.
void toStandardError(std::string_view text) {
  std::string shown = cp932ToUtf8(text);
  shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
  shown += '\n';
  std::fwrite(shown.data(), 1, shown.size(), stderr);
  std::fflush(stderr);
}

// The first report the log at path (host form host) cannot take is said on standard error
// once, with the system's reason; it and the later ones go there instead.
void failLog(const std::string& path, const std::string& host, std::string_view text) {
  const int error = host.empty() ? EILSEQ : errno ? errno : EIO;
  g_failedLog = path;
  std::string shown = path;  // with the system's separators, as the player finds the file
  toForwardSlashes(shown.data());
  toStandardError(shown + " " + std::strerror(error) + "\n" + kLogOnStandardError);
  toStandardError(text);
}

}  // namespace

void appendLogLine(std::string_view text) {
  const std::string path = std::string(g_dataFolder) + "Information.txt";
  // Converted before the lock: a path that does not convert is reported through here.
  const std::string host = toHostPath(path.c_str());
  std::lock_guard<std::mutex> lock(g_logMutex);
  bool kept = false;
  if (!g_logStarted && g_earlyBytes + text.size() <= kEarlyReportsMax) {
    g_earlyReports.emplace_back(text);
    g_earlyBytes += text.size();
    kept = true;
  }
  if (path == g_fullLog) return;
  if (path == g_failedLog) return toStandardError(text);
  // The report goes in whole or not at all: a full disk never leaves a cut line or character.
  const int appended = host.empty() ? 0 : hostAppendWhole(host, textModeBytes(std::string(text) + '\n'), g_logLimit);
  if (appended == 1) return;
  // A storage folder below Documents is made at `screen`: until then a report kept for the
  // log's start waits there rather than counting as a log that cannot be written.
  if (appended == 0 && kept && !host.empty() && errno == ENOENT) return;
  if (appended == 0) return failLog(path, host, text);
  // A runaway script must not fill the disk: one closing line, then nothing more. A log
  // that an earlier run closed already ends with that line.
  g_fullLog = path;
  const std::string last = textModeBytes(std::string(kLogLimitReached) + '\n');
  if (!logEndsWith(host, last)) hostAppendWhole(host, last, UINT64_MAX);
}

void appendLogLines(std::string_view text) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    appendLogLine(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

bool restartLog() {
  const std::string path = std::string(g_dataFolder) + "Information.txt";
  const std::string host = toHostPath(path.c_str());
  std::lock_guard<std::mutex> lock(g_logMutex);
  FILE* f = host.empty() ? nullptr : hostOpenRegularFile(host, "wb");
  if (!f) {
    if (host.empty()) errno = EILSEQ;
    return false;
  }
  if (std::fclose(f) != 0) return false;
  if (path == g_fullLog) g_fullLog.clear();
  if (path == g_failedLog) g_failedLog.clear();
  g_logStarted = true;
  return true;
}

void appendEarlyReports() {
  std::vector<std::string> reports;
  {
    std::lock_guard<std::mutex> lock(g_logMutex);
    reports.swap(g_earlyReports);
    g_earlyBytes = 0;
  }
  for (const std::string& report : reports) appendLogLine(report);
}

void reportError(std::string_view message) {
  appendLogLine(message);
  show("Error", message, kButtonsOk, kIconError);
}
