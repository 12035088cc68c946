// The launch dialog's texts (this unit is compiled to Shift-JIS).
#include "shell/launch_settings_texts.h"

// The initialisers follow the field order of LaunchSettingsTexts, title first and dbdTip last; the
// note's two literals join into the single note field. launchTexts() uses this set unless
// g_useLocalLanguage is 1.
const LaunchSettingsTexts kLaunchSettingsTexts = {
    "Launch setting",
    "Screen Mode",
    "Window",
    "FullScreen",
    "16:9 rate",
    "4:3 rate",
    "Screen resolution",
    "Fit window size to screen resolution at startup",
    "Please note that high specs are required for PC at high resolution.\n"
    "DBD(Dot By Dot) is to display one pixel of the image on one dot of the display.",
    "Setting",
    "Start",
    "End",
    "Also display at next startup",
    "On your display you will be DBD at full screen",
};

// Used when g_useLocalLanguage is 1, in the same field order as the set above. These are code-page
// bytes that utf8() converts before display.
const LaunchSettingsTexts kLaunchSettingsTextsLocal = {
    "起動設定",
    "画面モード",
    "ウィンドウ",
    "フルスクリーン",
    "16:9",
    "4:3",
    "画面解像度",
    "起動時にウィンドウサイズを画面解像度に合わせる",
    "高い解像度ではPCに高いスペックが必要になりますのでご注意ください。\n"
    "DBD(Dot By Dot)は画像の1ピクセルをディスプレイの1ドットで表示することです。",
    "設定",
    "開始",
    "終了",
    "次回起動時も表示する",
    "お使いのディスプレイではフルスクリーン時にDBDになります",
};
