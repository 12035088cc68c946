// The page commands that close backlog entries: clearMess, clearMess2, formatMess.
#pragma once

void cmd_clearMess(void* vm);   // keep
void cmd_clearMess2(void* vm);  // keep: closes the entry only at a page end
void cmd_formatMess(void* vm);  // empties the backlog and the page

// Closes the current backlog entry: sprite snapshots and screen transform recorded, the
// count raised, the next entry opened unless keep is set.
void clearMessBody(int keep);
