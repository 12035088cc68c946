// SIGINT, SIGTERM and SIGHUP ask the run to end the way a quit does: from then on every
// message poll answers WM_QUIT (events.cpp) and the line loop stops at its next statement,
// so the engine tears down as usual (settings written, windows closed). A second signal of
// any of the three ends the process at once, for a run that is stuck where no one looks;
// the programs the teardown would end, and SDL's box process, end with it.
#pragma once
#include <csignal>
#include <cstdint>

// Installs the handlers (the process entry, before anything starts SDL, which then leaves
// them in place).
void platformCatchQuitSignals();
// The signal that asked to quit (SIGINT, SIGTERM or SIGHUP), 0 while none came. Inline:
// the line loop reads it after every statement.
extern volatile std::sig_atomic_t g_quitSignal;
inline int platformQuitSignal() { return g_quitSignal; }
// A program of ours that the teardown ends (end true) or that has ended or been let go
// (end false): a second quit signal, which skips the teardown, sends it SIGTERM first.
void platformEndAtQuickExit(int pid, bool end);
// Sleeps ms milliseconds, or less when a quit signal comes (none at all when one came).
void platformSleepUnlessQuit(uint32_t ms);
