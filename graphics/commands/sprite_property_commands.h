// Sprite property commands: each writes one drawable property of a loaded sprite into its
// back object (and its front while an image switch runs), marks the slot changed, and
// retargets a queued motion of the same property so that it ends at the new value.
// sp_d / sp_dx request deletion at the next commit; sp_qx / sp_qy shake one sprite.
#pragma once

void cmd_sp_x(void* vm);     // n, x
void cmd_sp_y(void* vm);     // n, y
void cmd_sp_xy(void* vm);    // n, x, y
void cmd_sp_w(void* vm);     // n, width percent
void cmd_sp_h(void* vm);     // n, height percent
void cmd_sp_wh(void* vm);    // n, width, height percent
void cmd_sp_rx(void* vm);    // n, degrees
void cmd_sp_ry(void* vm);    // n, degrees
void cmd_sp_rz(void* vm);    // n, degrees (stored negated)
void cmd_sp_rxyz(void* vm);  // n, x, y, z degrees
void cmd_sp_a(void* vm);     // n, alpha (low byte)
void cmd_sp_l(void* vm);     // n, cell (only with a cell layout)
void cmd_sp_c(void* vm);     // n, shader, colour 0xRRGGBB
void cmd_sp_b(void* vm);     // n, blend mode
void cmd_sp_cxy(void* vm);   // n, anchor x, anchor y (0 left/top, 1 centre, 2 right/bottom)
void cmd_sp_d(void* vm);     // n
void cmd_sp_dx(void* vm);    // first, last (clamped to 0-999)
void cmd_sp_qx(void* vm);    // n, amplitude, period ms, count (0 endless), easing, wave, delay ms
void cmd_sp_qy(void* vm);    // the same, vertically
