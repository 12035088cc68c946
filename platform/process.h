// Other programs: starting them without a shell, watching and ending them, opening
// documents and folders with the desktop's handler, and the clipboard. Texts are UTF-8.
#pragma once
#include <string>
#include <vector>

// Splits a parameter text at blanks outside double quotes; the quotes themselves are
// dropped ("a \"b c\"" gives a and b c).
std::vector<std::string> splitParameters(const std::string& text);

// Starts program with the arguments (program is argv[0]; a name without "/" is looked up
// on PATH). The process id, or the negated errno when it could not start.
int platformStartProgram(const std::string& program, const std::vector<std::string>& args);
// Starts a program nobody waits for: it is reaped when it ends (at the next start or at
// platformReapPrograms). 0 or the negated errno.
int platformStartDetached(const std::string& program, const std::vector<std::string>& args);
// Reaps the detached programs that have ended.
void platformReapPrograms();
// Waits up to timeoutMs for the process to end; 1 when it ended (its exit code, or 128 +
// the signal, in *exitCode; the process is reaped), 0 while it runs, -1 when it is unknown.
int platformWaitProgram(int pid, int timeoutMs, int* exitCode);
// Sends a signal (SIGTERM, SIGKILL) to the process.
void platformSignalProgram(int pid, int signal);

// Opens a URL ("file:///..." for a document or a folder) with the desktop's handler.
// 1 when the handler could be started.
int platformOpenUrl(const std::string& url);
// The "file://" URL of a host path, made absolute, with every byte outside the
// unreserved set and "/" percent-encoded.
std::string fileUrlOf(const std::string& hostPath);
// 1 when the host path is a regular file the user may execute.
int platformIsProgram(const std::string& hostPath);
// The id other programs know the window by (the X11 window id); 0 when it has none.
unsigned long long platformWindowId(void* window);

// 1 when the text was put on the clipboard.
int platformSetClipboardText(const std::string& utf8);
// The clipboard's text ("" when none).
std::string platformGetClipboardText();
