// Scripts that load and free plug-in libraries, run by the engine binary. The test
// plug-in calls back into the engine through its exports when it loads and prints when
// it is freed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "runtime/crc.h"
#include "script/commands/plugin_commands.h"

namespace {

std::string builtTestPlugin() {
  const char* build = std::getenv("ENGINE_BUILD_DIR");
  return std::string(build ? build : ".") + "/test-plugins/test_plugin.so";
}

void copyPlugin(TestGame& game, const std::string& relative) {
  std::filesystem::path target = game.gameFolder() + "/" + relative;
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::copy_file(builtTestPlugin(), target);
}

std::string loadLine() {
  char line[64];
  std::snprintf(line, sizeof line, "test_plugin load loadLibrary %08x\n", crc32_hash("loadLibrary"));
  return line;
}

// Found under "plugin/" with ".dll" read as ".so"; the plug-in's calls into the engine
// (getErrorCmd, crc32_hash, errorc) work; freeLibrary matches the name byte for byte.
TEST(PluginEndToEnd, LoadCallBackAndFree) {
  TestGame game;
  copyPlugin(game, "plugin/test_plugin.so");
  game.addScript("script/0.txt",
                 "loadLibrary \"test_plugin.dll\"\n"
                 "print \"loaded|\"\n"
                 "freeLibrary \"Test_Plugin.dll\"\n"
                 "print \"wrong case|\"\n"
                 "freeLibrary \"test_plugin.dll\"\n"
                 "print \"freed|\"\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string load = loadLine();
  ASSERT_EQ(run.out.compare(0, load.size(), load), 0) << run.out;
  // Then errorc's plain report: the script location and the text.
  size_t loaded = run.out.find("loaded|");
  ASSERT_NE(loaded, std::string::npos) << run.out;
  EXPECT_TRUE(contains(run.out.substr(load.size(), loaded - load.size()), "test_plugin report")) << run.out;
  EXPECT_EQ(run.out.substr(loaded), "loaded|wrong case|test_plugin free\nfreed|");
  EXPECT_NE(run.log.find(std::string("Test_Plugin.dll") + kPluginNotLoaded), std::string::npos) << run.log;
}

// The path as given (a subfolder of the game folder); the same library loaded twice is
// freed only when its last record goes; libraries still loaded are freed at the end.
TEST(PluginEndToEnd, PathAsGivenTwiceAndFreedAtTheEnd) {
  TestGame game;
  copyPlugin(game, "lib/test_plugin.so");
  game.addScript("script/0.txt",
                 "loadLibrary \"lib/test_plugin.so\"\n"
                 "loadLibrary \"lib/test_plugin.so\"\n"
                 "freeLibrary \"lib/test_plugin.so\"\n"
                 "print \"one left|\"\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.find(loadLine()), 0u) << run.out;
  EXPECT_EQ(run.out.find(loadLine(), 1), std::string::npos) << "loaded once, shared by both records";
  size_t left = run.out.find("one left|");
  ASSERT_NE(left, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(left), "one left|test_plugin free\n");
  EXPECT_EQ(run.log, "");
}

// A library that is not there is reported and the script goes on; the failed record is
// freed only by an empty name.
TEST(PluginEndToEnd, MissingLibraryIsReportedAndTheScriptGoesOn) {
  TestGame game;
  game.addScript("script/0.txt",
                 "loadLibrary \"nothing.dll\"\n"
                 "print \"after load|\"\n"
                 "freeLibrary \"nothing.dll\"\n"
                 "freeLibrary \"\"\n"
                 "freeLibrary \"\"\n"
                 "print \"done|\"\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "after load|done|");
  const std::string log = run.log;
  EXPECT_NE(log.find("nothing.dll LoadLibrary Error"), std::string::npos) << fromCp932(log);
  EXPECT_NE(log.find(std::string("nothing.dll") + kPluginNotLoaded), std::string::npos) << fromCp932(log);
  // The first empty name removes the failed record; only the second is reported.
  int reports = 0;
  for (size_t at = log.find(kPluginNotLoaded); at != std::string::npos; at = log.find(kPluginNotLoaded, at + 1))
    ++reports;
  EXPECT_EQ(reports, 2) << fromCp932(log);
}

// Creating the device after the load calls the plug-in's DeviceReset.
TEST(PluginEndToEnd, DeviceCreationCallsDeviceReset) {
  TestGame game;
  copyPlugin(game, "plugin/test_plugin.so");
  game.addScript("script/0.txt",
                 "loadLibrary \"test_plugin.dll\"\n"
                 "print \"before|\"\n"
                 "screen 640, 360, 640, 2\n"
                 "print \"after|\"\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "before|test_plugin reset\nafter|")) << run.out;
}

// The family table: every name the executable exports for plug-ins, by family.
struct ExportFamily {
  const char* family;
  std::vector<std::string> names;
};
const std::vector<ExportFamily>& exportFamilies() {
  static const std::vector<ExportFamily> families = {
      {"conversions (42)",
       {"atod10", "atof10", "atoi10", "atoi16", "atoi32", "atoll10", "atoul10", "atoull10", "atoull16", "atoull32",
        "dtoa10", "ftoa10", "itoa10", "itoa16", "itoa32", "lltoa10", "ttoa10", "ulltoa10", "ulltoa16", "ulltoa32",
        "ultoa10", "dtos10[abi:cxx11](double)", "ftos10[abi:cxx11](float)", "itos10[abi:cxx11](int)",
        "itos16[abi:cxx11](unsigned int)", "itos32[abi:cxx11](unsigned int)", "lltos10[abi:cxx11](long)",
        "ttos10[abi:cxx11](unsigned int)", "ulltos10[abi:cxx11](unsigned long)",
        "ulltos16[abi:cxx11](unsigned long)", "ulltos32[abi:cxx11](unsigned long)",
        "ultos10[abi:cxx11](unsigned int)", "stod10(std::__cxx11::basic_string<char, std::char_traits<char>, "
        "std::allocator<char> >)", "stof10(std::__cxx11::basic_string<char, std::char_traits<char>, "
        "std::allocator<char> >)", "stoi10(std::__cxx11::basic_string<char, std::char_traits<char>, "
        "std::allocator<char> >)", "stoi16(std::__cxx11::basic_string<char, std::char_traits<char>, "
        "std::allocator<char> >)", "stoi32(std::__cxx11::basic_string<char, std::char_traits<char>, "
        "std::allocator<char> >)", "stoll10(std::__cxx11::basic_string<char, std::char_traits<char>, "
        "std::allocator<char> >)", "stoul10(std::__cxx11::basic_string<char, std::char_traits<char>, "
        "std::allocator<char> >)", "stoull10(std::__cxx11::basic_string<char, std::char_traits<char>, "
        "std::allocator<char> >)", "stoull16(std::__cxx11::basic_string<char, std::char_traits<char>, "
        "std::allocator<char> >)", "stoull32(std::__cxx11::basic_string<char, std::char_traits<char>, "
        "std::allocator<char> >)"}},
      {"hashes (4)", {"crc32_hash", "crc32_hash2", "crc64_hash", "crc64_hash2"}},
      {"text conversion (7)",
       {"sjis_to_utf16", "sjis_to_utf8", "sjis_to_utf8_s", "utf16_to_sjis", "utf16_to_utf8", "utf8_to_sjis",
        "utf8_to_utf16"}},
      {"fast maths (7)", {"atan2_fast", "sin_simd", "cos_simd", "sincos_simd", "sqrt_simd", "rsqrt_simd", "memcpy_simd"}},
      {"plug-in support (7)",
       {"freeMemory", "getErrorCmd", "getFileMemory", "getScreenWidth", "getScreenHeight", "getVMLua", "getVMSquirrel"}},
      {"image record (7)", {"createImage", "freeImage", "loadImage", "loadHeader", "loadTags", "loadImageData", "saveImage"}},
      {"resize and rotate (4)", {"resizeImage", "resizeImage2", "rotateImage", "rotateImage2"}},
      {"blending (1)", {"blendImage"}},
      {"composite (4)", {"compositeImage", "copyImage", "eraseImage", "differenceImage"}},
      {"colour (7)",
       {"bcImage", "colImage", "colorImage", "color2colorImage", "grayscalImage", "hslImage", "negaposiImage"}},
      {"blur and mosaic (2)", {"blurImage", "mosaicImage"}},
      {"transparency, clip, trim, flip (9)",
       {"DurtyTransparency", "clippingImage", "clippingImage2", "trimmingImage", "trimmingImage2",
        "flipHorizontalImage", "flipHorizontalImage2", "flipVerticalImage", "flipVerticalImage2"}},
      {"input (5)", {"getCursorPos", "getDisplayPos", "getPushKey", "setCursorPos", "nowMessage"}},
      {"script support (6)", {"errorc", "errord", "loadFile", "sq_const_int", "sq_register_class", "sq_register_func"}},
      {"Direct3D access (3)", {"getDirect3D9", "writeTexture2", "writeTexture3"}},
      {"sound (13)",
       {"getDirectSound", "getVolumeMute", "getSoundFlag", "getSoundMaster", "getSoundMovie", "getSoundBgm",
        "getSoundSe", "getSoundSysSe", "getSoundVo", "getSoundSysVo", "sd", "sd_status", "sd_stop"}},
  };
  return families;
}

// The names of plugin_host/plugin_exports.list ("    name;" or "    \"demangled\";" lines).
std::set<std::string> listedExports() {
  const char* source = std::getenv("ENGINE_SOURCE_DIR");
  std::ifstream list(std::string(source ? source : "..") + "/plugin_host/plugin_exports.list");
  std::set<std::string> listed;
  for (std::string line; std::getline(list, line);) {
    if (line.size() < 6 || line.compare(0, 4, "    ") != 0 || line.back() != ';') continue;
    std::string name = line.substr(4, line.size() - 5);
    if (name.size() > 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    listed.insert(name);
  }
  return listed;
}

// The executable's defined dynamic symbols (demangled). The linker adds "main", names
// starting with "_" and library template instances a shared library refers to; those are
// set apart.
std::set<std::string> exportedByEngine() {
  std::set<std::string> exported;
  std::istringstream lines(commandOutput("nm -D --defined-only -C '" + TestGame::engineBinary() + "'"));
  for (std::string line; std::getline(lines, line);) {
    size_t name = line.find(' ', line.find(' ') + 1);  // address, kind, name
    if (name == std::string::npos) continue;
    std::string symbol = line.substr(name + 1);
    // A template instance of the standard library may print with its return type first
    // ("void std::...::_M_construct<...>(...)"): std:: before the argument list sets it apart.
    if (symbol == "main" || symbol[0] == '_' || symbol.substr(0, symbol.find('(')).find("std::") != std::string::npos)
      continue;
    exported.insert(symbol);
  }
  return exported;
}

// The family table has 128 names; the export list and the executable's exports are
// exactly those names.
TEST(PluginEndToEnd, ExecutableExportsExactlyTheFamilyTable) {
  std::set<std::string> table;
  for (const ExportFamily& f : exportFamilies()) {
    const std::string family(f.family);
    const size_t open = family.rfind('(');
    EXPECT_EQ(f.names.size(), std::stoul(family.substr(open + 1))) << family;
    for (const std::string& name : f.names) EXPECT_TRUE(table.insert(name).second) << "twice: " << name;
  }
  EXPECT_EQ(table.size(), 128u);
  EXPECT_EQ(listedExports(), table);
  EXPECT_EQ(exportedByEngine(), table);
}

// The family plug-in and its Squirrel scripts in a game; the script runs `body` after the
// plug-in has registered its functions.
void addFamilyPlugin(TestGame& game) {
  const char* build = std::getenv("ENGINE_BUILD_DIR");
  std::filesystem::create_directories(game.gameFolder() + "/plugin");
  std::filesystem::copy_file(std::string(build ? build : ".") + "/test-plugins/family_plugin.so",
                             game.gameFolder() + "/plugin/family_plugin.so");
}

// The offset of the engine's sprite table in the executable, as hexadecimal text.
std::string spriteTableOffset() {
  const std::string out = commandOutput("nm '" + TestGame::engineBinary() + "' | grep ' g_sprites$'");
  return out.substr(0, out.find(' '));
}

// Input, the renderer, the image library, conversions and plug-in support from a plug-in:
// getCursorPos before and after message-pump passes that deliver an injected move, a
// warp in game coordinates, writeTexture2 into a loaded sprite (the screenshot shows
// the written pixels), the handles, a registered function, constant and class.
TEST(PluginEndToEnd, FamilyPluginDrivesInputRendererAndLibrary) {
  TestGame game;
  addFamilyPlugin(game);
  const std::string work = game.root() + "/work/";
  commandOutput("mkdir -p '" + work + "' && convert -size 32x32 xc:red PNG32:'" + work + "red.png'");
  ASSERT_TRUE(game.packData({
      {"img/red.png", readWholeFile(work + "red.png")},
      {"note.txt", "from the archive"},
      {"init.nut", "print(\"vm|\");\n"},
      {"use.nut",
       "print(fam_cursor() + \"|\");\n"
       "print(fam_pump(3) + \"|\");\n"
       "print(fam_warp(100, 60) + \"|\");\n"
       "print(fam_paint(\"" + spriteTableOffset() + "\", 5) + \"|\");\n"
       "print(fam_handles() + \"|\");\n"
       "print(fam_library(\"note.txt\") + \"|\");\n"
       "local f = Family();\n"
       "print(f.size() + \" \" + f.command() + \" \" + f.vms() + \" \" + FAM_SLOT + \"|\");\n"},
  }));
  game.addScript("script/0.txt",
                 "loadSqu \"init.nut\"\n"
                 "loadLibrary \"family_plugin.dll\"\n"
                 "screen 320, 240, 320, 10\n"
                 "sp 5, \"img/red.png\", 0, 0\n"
                 "draw\n"
                 "loadSqu \"use.nut\"\n"
                 "draw\n"
                 "setScreenShot 320, 240\n"
                 "saveScreenShot \"shot.png\", 1, 24, 9, 0\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  const GameRun run = runWithSettings(game, "VSyncWait=0", "move 40 50");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The log holds the device report only: no writer, load or script error.
  EXPECT_FALSE(contains(run.log, "Error") || contains(run.log, "writeTexture") || contains(run.log, "family"))
      << fromCp932(run.log);
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", crc32_hash("abc"));
  EXPECT_EQ(run.out,
            // The device made by `screen` calls DeviceReset, its release at the end DeviceLost.
            // The pointer starts at the window's top-left corner: on the fixed menu bar, one
            // bar (20 pixels) above the picture.
            "vm|family reset vm\n"
            "0 -20|40 50|100 60 100 60 0|painted yes|handles 110|"
            "lib -42 FF 1.5 77 " + std::string(crc) + " 3ok 0 2000 flipped freed file:from the archive|"
            "320x240 print - this vm 3|family lost\n");

  const std::string shot = game.gameFolder() + "/shot.png";
  auto pixel = [&](int x, int y) {
    return commandOutput("convert '" + shot + "' -format '%[hex:p{" + std::to_string(x) + "," + std::to_string(y) +
                         "}]' info:");
  };
  // The 32 x 32 sprite sits at the centre of the 320 x 240 stage: 144-175, 104-135.
  EXPECT_EQ(pixel(146, 106), "00FF00");  // left half of the written picture
  EXPECT_EQ(pixel(173, 133), "0000FF");  // right half
  EXPECT_EQ(pixel(140, 120), "000000");  // outside the sprite
}

}  // namespace
