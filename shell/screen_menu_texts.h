// Labels of the Screen menu in English and in the local language (code-page bytes).
#pragma once

struct ScreenMenuTexts {
  const char* screen;
  const char* screenMode;
  const char* window;
  const char* fullScreen;
  const char* aspect169;
  const char* aspect43;
  const char* windowSize;
  const char* fixedSize;  // followed by width "x" height ")"
  const char* windowPosition;
  const char* centre;
  const char* keepCoordinates;
  const char* alwaysOnTop;
  const char* fullScreenMode;
  const char* interpolation;
  const char* vsync;
  const char* vsyncModes[3];
  const char* saveImage;
  const char* openStorage;
  const char* lockOff;  // full-width plus sign
  const char* lockOn;   // multiplication sign
};

extern const ScreenMenuTexts kScreenMenuTexts;
extern const ScreenMenuTexts kScreenMenuTextsLocal;
