// The folder of a layered image's name, where its base and overlays are looked for.
#include <gtest/gtest.h>

#include <string>

#include "images/image_layers.h"

namespace {

TEST(ImageLayersTest, FolderOfANameStepsOverDoubleByteCharacters) {
  // 表 and ソ end in the byte of "\", which is no separator inside them.
  const std::string hyou = "\x95\x5C", so = "\x83\x5C";
  const struct {
    std::string name, folder;
  } cases[] = {
      {"img/a.png", "img/"},
      {"img\\sub\\a.png", "img\\sub\\"},
      {"a.png", ""},
      {"/a.png", "/"},
      {"img/" + hyou + ".png", "img/"},
      {so + "/" + hyou + hyou, so + "/"},
      {"img" + hyou, ""},
      {"x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(imageFolderOf(c.name), c.folder) << c.name;
}

}  // namespace
