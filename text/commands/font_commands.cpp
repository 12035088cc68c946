// Font commands.
#include "text/commands/font_commands.h"

#include <cstdio>
#include <string>

#include "settings/settings.h"
#include "script/script.h"
#include "text/message_window.h"
#include "text/text_fonts.h"
#include "text/text_object.h"

namespace {

// snprintf cuts the face at 255 bytes and always terminates it.
void copyFace(char (&to)[256], const std::string& face) { std::snprintf(to, sizeof to, "%s", face.c_str()); }

// A colour in effect and its setting: a negative colour takes the setting's, a setting
// that is not negative is stored; then both objects take the colours.
void setColour(void* vm, const char* name, int& inEffect, int& setting) {
  setCommandName(name);
  // A missing second argument gives -1, which keeps the setting.
  const int colour = argInt(vm, 1), newSetting = g_scriptHost.countArgs(vm) >= 2 ? argInt(vm, 2) : -1;
  // The value in effect reads the setting before it is replaced. setFontColor -1, 5 puts the old
  // setting in effect, then stores 5.
  inEffect = colour < 0 ? setting : colour;
  if (newSetting >= 0) setting = newSetting;
  applyMessageColours();
}

}  // namespace

void cmd_setFontColor(void* vm) { setColour(vm, "setFontColor", g_curFontColor1, g_fontColor1); }
void cmd_setFontColor2(void* vm) { setColour(vm, "setFontColor2", g_curFontColor2, g_fontColor2); }
void cmd_setFontColor3(void* vm) { setColour(vm, "setFontColor3", g_curFontColor3, g_fontColor3); }

void cmd_setFontStyle(void* vm) {
  setCommandName("setFontStyle");
  const int style = argInt(vm, 1), setting = g_scriptHost.countArgs(vm) >= 2 ? argInt(vm, 2) : -1;
  // Same order as the colours: -1 takes the old setting, and the setting is then replaced when
  // argument 2 is not negative.
  g_curFontStyle = style < 0 ? g_fontStyle : style;
  if (setting >= 0) g_fontStyle = setting;
  applyMessageStyle();
}

void cmd_setFontStyleDefault(void* vm) {
  setCommandName("setFontStyleDefault");
  // One value sets the style in effect, the setting and the default.
  g_curFontStyle = g_fontStyle = g_fontStyleDefault = argInt(vm, 1);
}

void cmd_setFontFile(void* vm) {
  setCommandName("setFontFile");
  const std::string face = argBytes(vm, 1), setting = argBytes(vm, 2);
  // An empty face takes the setting's face into the face in effect.
  if (face.empty()) {
    const std::string current = g_fontFile;
    copyFace(g_messFontFace, current);
  } else {
    copyFace(g_messFontFace, face);
  }
  // An empty setting face keeps the current one.
  if (!setting.empty()) copyFace(g_fontFile, setting);
  applyMessageStyle();
}

void cmd_setFontFileDefault(void* vm) {
  setCommandName("setFontFileDefault");
  const std::string face = argBytes(vm, 1);
  copyFace(g_messFontFace, face);
  copyFace(g_fontFile, face);
  copyFace(g_fontFileDefault, face);
}

void cmd_getFontFile(void* vm) {
  setCommandName("getFontFile");
  g_scriptHost.returnString(vm, 1, g_fontFile);
}

void cmd_getFontFileDefault(void* vm) {
  setCommandName("getFontFileDefault");
  g_scriptHost.returnString(vm, 1, g_fontFileDefault);
}

void cmd_getFontStyle(void* vm) {
  setCommandName("getFontStyle");
  g_scriptHost.returnInt(vm, 1, g_fontStyle);
}

void cmd_getFontStyleDefault(void* vm) {
  setCommandName("getFontStyleDefault");
  g_scriptHost.returnInt(vm, 1, g_fontStyleDefault);
}

void cmd_addFontFile(void* vm) {
  setCommandName("addFontFile");
  const std::string path = argBytes(vm, 1);
  g_messageText.AddFontFile(path.c_str());
}

void cmd_getFontListNum(void* vm) {
  setCommandName("getFontListNum");
  // The result is the count that enumerateFonts gives for the flags argument.
  g_scriptHost.returnInt(vm, 2, enumerateFonts(argInt(vm, 1)));
}

void cmd_getFontListStr(void* vm) {
  setCommandName("getFontListStr");
  const int i = argInt(vm, 1);
  // The index is checked against g_fontList's size; outside it, "" is returned.
  const bool inside = i >= 0 && i < static_cast<int>(g_fontList.size());
  g_scriptHost.returnString(vm, 2, inside ? g_fontList[static_cast<size_t>(i)].c_str() : "");
}
