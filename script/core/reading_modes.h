// Reading-mode flags of the interpreter: the input wait and the window procedure of the
// shell and the stage draw read and write them.
#pragma once
#include <cstdint>

extern int g_skipMode;       // skip mode on
extern int g_skipping;       // skipping in effect
extern int g_autoMode;       // auto mode on
extern int g_modeChange;     // notice for the input wait: stopped modes << 4 | started + 1
extern int g_alreadyRead;    // the current message was already read
extern int g_messWindowVisible;  // message window switch (bit 0 shown, 2 no arrow navigation)
extern uint32_t g_messRevealTime;  // auto mode: when the message's reveal time passes

// Fast-forward target: whether one is set, and the script key (crc64_hash of its path; 0
// is the start script) and the line (from 0) at which a targeted jump ends.
extern bool g_jumpTargetSet;
extern uint64_t g_jumpTargetScript;
extern int32_t g_jumpTargetLine;
// Sets the target (a fast-forward to it is started by the caller), or drops it.
void setJumpTarget(uint64_t script, int32_t line);
void clearJumpTarget();

// What ending a fast-forward needs of the layers above the interpreter. Defaults do
// nothing; the owner fills them at start-up.
struct JumpHooks {
  // Persistence (persist, installJumpHooks): commits the frame (stopMode does this before
  // it ends a jump).
  void (*commitFrame)();
  // Persistence (persist, installJumpHooks): the frame committed, every sprite rebuilt from
  // its recorded source and the endless looping sounds of slots 1 to 9 started again.
  void (*rebuildAfterJump)();
};
extern JumpHooks g_jumpHooks;
extern const JumpHooks kDefaultJumpHooks;

// Ends every fast-forward: modes cleared, the notice 65 for the input wait, the stage and
// sounds rebuilt, the message window hidden; the line loop goes on at "load_lb" when the
// scripts have it.
void endJumpMode();
// The already-read rule of a targeted jump for the message whose block begins at line:
// true while a target is set (the block is then neither marked nor judged by the other
// rules); reaching the target ends the jump and takes the block's flag into g_alreadyRead.
bool applyJumpTarget(int32_t line, uint32_t blockFlag);

// The reading-mode commands.
void cmd_setAuto(void* vm);
void cmd_setSkip(void* vm);
void cmd_setJump(void* vm);
void cmd_stopMode(void* vm);
void cmd_fileJump(void* vm);
void cmd_getMode(void* vm);
void cmd_getSkip(void* vm);
void cmd_getAlreadyRead(void* vm);
void cmd_getAlreadyReadFlag(void* vm);

extern const char kMsgBadFileJump[];  // "ファイルか行数が不正です"
