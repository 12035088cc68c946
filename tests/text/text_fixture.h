// Text tests on the recording fake of the gpu layer: a device, display scale 1, and the
// four text objects and the font lists released after each test.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "graphics/device_fixture.h"
#include "shell/screen_command.h"
#include "text/text.h"
#include "text/text_fonts.h"

class TextTest : public DeviceTestBase {
 protected:
  void SetUp() override {
    DeviceTestBase::SetUp();
    gpuUseFakeDriver(true);
    ASSERT_EQ(createDevice(), 1);
    ASSERT_EQ(createRenderTargets(0), 1);
    g_screenScale = 1.0f;
  }
  void TearDown() override {
    releaseTextObjects();
    for (CString* t : {&g_messageText, &g_messageRuby, &g_spriteText, &g_spriteRuby}) {
      t->originX = t->originY = t->shiftY = 0;
      t->fontSize = 0;
      t->fadeStart = 0;  // Clear keeps it; a message starts by setting it
      t->fontName[0] = 0;
    }
    g_screenScale = 1.0f;
    DeviceTestBase::TearDown();
  }
};

// The default face name "ＭＳ ゴシック" in CP932.
inline const char* defaultFace() { return "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e"; }

// A UTF-8 text in the code page ("" stays "").
inline std::string sjis(const std::string& utf8) {
  std::string out;
  if (!utf8.empty()) {
    EXPECT_TRUE(utf8ToCp932(utf8, &out)) << utf8;
  }
  return out;
}
