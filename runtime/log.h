// Message boxes, the console and the log file "Information.txt" in the storage folder.
#pragma once
#include <cstdint>
#include <string_view>

enum { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

// "Confirm" box with Yes and No: 6 or 7 (0 when no box can be shown).
int confirmYesNo(std::string_view message);
// "Confirm" box with Yes, No and Cancel; non-empty yes/no texts replace the button texts.
int confirmYesNoCancel(std::string_view message, std::string_view yesText, std::string_view noText);
void showInformation(std::string_view message);
// Appends the message and a line end to the log, then shows the "Error" box.
void reportError(std::string_view message);
// Appends one report and a line end ("\r\n") to g_dataFolder + "Information.txt", whole or
// not at all. A report that would take the file past g_logLimit bytes is replaced by one
// closing line, and nothing more is written to that file in this run (nor in a later one,
// until it starts anew). The first report the file cannot take (no regular file there, a
// full disk) is said on standard error with the reason, and the log goes on there.
void appendLogLine(std::string_view text);
// Appends text line by line, each line whole as appendLogLine writes it.
void appendLogLines(std::string_view text);
// Empties the log, which may then grow to its limit again; false when it cannot be written.
bool restartLog();
// Appends again the reports of this run made before the log was first restarted (before
// `screen`): the restart emptied them out of the file. Each is given once.
void appendEarlyReports();
extern uint64_t g_logLimit;  // bytes; 64 MiB (tests lower it)
// True on the thread that started the process. Reports made on other threads (read-ahead
// workers) go to the log only: no box, no script position.
bool onMainThread();

// The console is standard output; closing it points standard output at /dev/null.
void openConsole();
void closeConsole();
// Writes script text to the console: as UTF-8 when standard output is a terminal whose
// locale is UTF-8, otherwise the Shift-JIS bytes as they are; flushed at once.
void writeConsole(std::string_view text);
