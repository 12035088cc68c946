// Dialog commands: confirm (a Yes/No question) and inform (a message).
#pragma once

void cmd_confirm(void* vm);  // message, %answer: 1 Yes, 0 No
void cmd_inform(void* vm);   // message
