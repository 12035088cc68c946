// The Screen menu's labels (this unit is compiled to Shift-JIS).
#include "shell/screen_menu_texts.h"

// The English labels, used unless g_useLocalLanguage is 1. The nested braces fill vsyncModes, one
// entry for each of items 60 to 62.
const ScreenMenuTexts kScreenMenuTexts = {
    "Screen", "Screen Mode", "Window", "FullScreen", "Aspect ratio 16:9", "Aspect ratio  4:3", "Window Size",
    "Fixed size(", "Window position", "Center of screen", "Keep coordinates", "Always on forefront",
    "FullScreen Mode", "Scale scaling interpolation", "Vertical Synchronization",
    {"Disable", "Hardware", "Software"}, "Save screen image(F6)", "Open storage location", "＋", "×",
};

// Same positional order as the struct. fixedSize ends in an open parenthesis that
// updateWindowSizeMenu closes after the size.
const ScreenMenuTexts kScreenMenuTextsLocal = {
    "画面", "画面モード", "ウィンドウ", "フルスクリーン", "アスペクト比 16:9", "アスペクト比  4:3", "ウィンドウサイズ",
    "サイズ固定(", "ウィンドウ位置", "画面の中央", "座標を保持", "常に手前に表示",
    "フルスクリーンモード", "拡大縮小の補間", "垂直同期",
    {"無効", "ハードウェア", "ソフトウェア"}, "画面を保存(F6)", "保存場所を開く", "＋", "×",
};
