// Settings tests change globals: the fixture keeps every setting, the save protection
// flags and the script variables as they were and puts them back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/device_settings.h"
#include "settings/settings.h"
#include "persist/settings_keys.h"
#include "sound/sound_device.h"
#include "shell/display_modes.h"
#include "shell/main_window.h"
#include "script/core/variables.h"

// Snapshots each setting's bytes, the total time, the save protection and confirm-dialog arrays,
// the frame period and the current text speed, auto-wait and first font colour before every test,
// then writes them all back afterwards. Script variables are cleared at both ends, so each test
// starts and finishes with none.
class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const SettingKey& k : settingKeys()) {
      // Text-form settings are copied as 256 bytes and every other form as 4, so each global must
      // span at least that many bytes.
      std::string bytes(isTextForm(k.form) ? 256 : 4, '\0');
      std::memcpy(bytes.data(), k.global, bytes.size());
      saved_.push_back(bytes);
    }
    totalTime_ = g_totalTime;
    std::memcpy(protect_, g_saveProtect, sizeof protect_);
    std::memcpy(confirm_, g_confirmDialog, sizeof confirm_);
    period_[0] = g_framePeriodNum;
    period_[1] = g_framePeriodDen;
    current_[0] = g_curTextSpeed;
    current_[1] = g_curAutoWait;
    current_[2] = g_curFontColor1;
    clearScriptVariables();
  }
  void TearDown() override {
    // saved_ is indexed in settingKeys() order, so restoring relies on that order matching the one
    // SetUp saw.
    size_t i = 0;
    for (const SettingKey& k : settingKeys()) {
      std::memcpy(k.global, saved_[i].data(), saved_[i].size());
      ++i;
    }
    g_totalTime = totalTime_;
    std::memcpy(g_saveProtect, protect_, sizeof protect_);
    std::memcpy(g_confirmDialog, confirm_, sizeof confirm_);
    g_framePeriodNum = period_[0];
    g_framePeriodDen = period_[1];
    g_curTextSpeed = current_[0];
    g_curAutoWait = current_[1];
    g_curFontColor1 = current_[2];
    clearScriptVariables();
  }

 private:
  std::vector<std::string> saved_;
  uint32_t totalTime_ = 0;
  uint8_t protect_[100];
  int confirm_[16];
  uint32_t period_[2];
  int current_[3];
};
