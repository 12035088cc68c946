// Screen commands: move and zoom the whole stage (sc_x ... sc_wh, animated over a
// duration), shake it (sc_qx, sc_qy) and draw it with motion blur (sc_mb).
#pragma once
#include <cstdint>

void cmd_sc_x(void* vm);   // x, duration ms, easing, delay ms
void cmd_sc_y(void* vm);   // y, ...
void cmd_sc_w(void* vm);   // width percent, ...
void cmd_sc_h(void* vm);   // height percent, ...
void cmd_sc_xy(void* vm);  // x, y, duration, easing, delay
void cmd_sc_wh(void* vm);  // width, height, duration, easing, delay
void cmd_sc_qx(void* vm);  // targets, amplitude, period ms, count (0 endless), easing, swing, delay ms
void cmd_sc_qy(void* vm);  // the same, vertically
void cmd_sc_mb(void* vm);  // on, alpha (weight of the new frame, low byte)

// Every grouped sprite whose back object's flags share no bit with mask is placed anew at
// the next commit and draw.
void requestSpritePlacement(uint32_t mask);
