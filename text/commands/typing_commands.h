// Typing-out of the message window: formatMessDraw starts a reveal, setMessDraw advances
// it once per frame, endMessDraw shows everything.
#pragma once
#include <cstdint>

extern uint32_t g_messRevealStart;  // time (ms) from which the reveal counts

void cmd_formatMessDraw(void* vm);
void cmd_setMessDraw(void* vm);  // -> 1 while the reveal runs, 0 when it has ended or while skipping
void cmd_endMessDraw(void* vm);

// The reveal steps on the two message objects at time now (ms); the commands call them.
void startReveal(uint32_t now);
int advanceReveal(uint32_t now);
void finishReveal();
