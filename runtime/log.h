// Message boxes, the console and the log file "Information.txt" in the storage folder.
#pragma once
#include <string_view>

enum { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

// "Confirm" box with Yes and No: 6 or 7 (0 when no box can be shown).
int confirmYesNo(std::string_view message);
// "Confirm" box with Yes, No and Cancel; non-empty yes/no texts replace the button texts.
int confirmYesNoCancel(std::string_view message, std::string_view yesText, std::string_view noText);
void showInformation(std::string_view message);
// Appends the message and a line end to the log, then shows the "Error" box.
void reportError(std::string_view message);
// Appends one line ("\r\n" line end) to g_dataFolder + "Information.txt".
void appendLogLine(std::string_view text);
// True on the thread that started the process. Reports made on other threads (read-ahead
// workers) go to the log only: no box, no script position.
bool onMainThread();

// The console is standard output; closing it points standard output at /dev/null.
void openConsole();
void closeConsole();
// Writes script text to the console: as UTF-8 when standard output is a terminal whose
// locale is UTF-8, otherwise the Shift-JIS bytes as they are.
void writeConsole(std::string_view text);
