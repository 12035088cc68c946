// Texts of the launch dialog in English and in the local language (code-page bytes).
#pragma once

struct LaunchSettingsTexts {
  const char* title;
  const char* screenMode;
  const char* window;
  const char* fullScreen;
  const char* wide;    // 16:9
  const char* narrow;  // 4:3
  const char* resolution;
  const char* fitWindow;
  const char* note;
  const char* setting;
  const char* start;
  const char* end;
  const char* showNextTime;
  const char* dbdTip;
};

extern const LaunchSettingsTexts kLaunchSettingsTexts;
extern const LaunchSettingsTexts kLaunchSettingsTextsLocal;
