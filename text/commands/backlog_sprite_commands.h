// Backlog pictures in sprites: getImgLog (an entry's scene), logsp and logsp_reset (an
// entry's text with its ruby at the backlog's spacing).
#pragma once

void cmd_getImgLog(void* vm);    // sprite number, age
void cmd_logsp(void* vm);        // sprite number, text, flags, line count (0: counted)
void cmd_logsp_reset(void* vm);  // sprite number
