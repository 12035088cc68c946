// String sprite commands: ssp_set, ssp, ssp_reset, ssp_draw.
#pragma once

void cmd_ssp_set(void* vm);    // face (31 bytes), size, style, colour 1, colour 2, colour 3
void cmd_ssp(void* vm);        // number, text, flags
void cmd_ssp_reset(void* vm);  // number: render the recorded text again
void cmd_ssp_draw(void* vm);   // number, text, x, y: onto the image just loaded
