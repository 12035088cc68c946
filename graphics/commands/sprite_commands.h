// Sprite creation commands: sp, sp_cut, spg, sp_st, sp_reload, sp_ref, sp_exist, sp_sv,
// img_gixy and cacheClear.
#pragma once

void cmd_sp(void* vm);         // number, image spec, flags, cell layout
void cmd_sp_cut(void* vm);     // number, spec, flags, layout, clip x (-1 centred), y, width, height
void cmd_spg(void* vm);        // number, width, height, flags: a group render target
void cmd_sp_st(void* vm);      // number, spec, flags, width, height, fade ms, delay ms
void cmd_sp_reload(void* vm);  // number: load again from the recorded source
void cmd_sp_ref(void* vm);     // number: commit now
void cmd_sp_exist(void* vm);   // number, %result: 0 none, 1 being deleted, 2 exists
void cmd_sp_sv(void* vm);      // number, file, format, depth, level, option
void cmd_img_gixy(void* vm);   // file, %left, %top
void cmd_cacheClear(void* vm);

// A sprite number in 0-999; otherwise reported (n + " スプライト番号が不正です").
bool checkSpriteNumber(int n);
