// Read-ahead commands: lookahead, lookahead_set and lookahead_stop.
#pragma once

void cmd_lookahead(void* vm);       // a pass now, without a deadline
void cmd_lookahead_set(void* vm);   // command name, expression, face flag
void cmd_lookahead_stop(void* vm);  // image name
