// The hook records: after start-up, every hook whose owner is built is filled. A row's
// `owner built` turns true in the change that builds the owner and fills the hook.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "graphics/motion/frame_commit.h"
#include "graphics/graphics_hooks.h"
#include "graphics/renderer_hooks.h"
#include "graphics/sprites/sprite_movie_hooks.h"
#include "graphics/text_hooks.h"
#include "platform/window.h"
#include "script/archive/archive_report.h"
#include "script/commands/language_hooks.h"
#include "script/core/line_loop.h"
#include "script/script.h"
#include "shell/display_modes.h"
#include "sound/sound.h"

namespace {

// Every default is a do-nothing function, never null; a filled hook is another function.
template <typename Fn>
bool filled(Fn hook, Fn fallback) {
  // A null default would make any non-null hook look filled, so that case fails the test here.
  EXPECT_NE(fallback, nullptr);
  // A null hook also counts as not filled.
  return hook != nullptr && hook != fallback;
}

TEST(HookRecords, BuiltOwnersFillTheirHooksAtStartUp) {
  // Hooks are installed before the rows are built, so each row samples them as start-up leaves
  // them; the filled() calls run while the array is initialized.
  installEngineHooks();
  const struct {
    const char* hook;
    bool isFilled;
    // Every row here sets this to true, so every listed hook must be filled; a false row would let
    // its hook keep the default.
    bool ownerBuilt;
  } rows[] = {
      {"graphics: applyScreenMode",
       filled(g_graphicsHooks.applyScreenMode, kDefaultGraphicsHooks.applyScreenMode), true},
      {"graphics: refreshButton", filled(g_graphicsHooks.refreshButton, kDefaultGraphicsHooks.refreshButton), true},
      {"graphics: forgetButton", filled(g_graphicsHooks.forgetButton, kDefaultGraphicsHooks.forgetButton), true},
      {"text: drawMessageText", filled(g_textHooks.drawMessageText, kDefaultTextHooks.drawMessageText), true},
      {"text: rebuildStringSprite",
       filled(g_textHooks.rebuildStringSprite, kDefaultTextHooks.rebuildStringSprite), true},
      {"text: releaseTextObjects", filled(g_textHooks.releaseTextObjects, kDefaultTextHooks.releaseTextObjects), true},
      {"frame: runDueSoundRequests", filled(g_frameHooks.runDueSoundRequests, kDefaultFrameHooks.runDueSoundRequests), true},
      {"frame: pendingSoundCount", filled(g_frameHooks.pendingSoundCount, kDefaultFrameHooks.pendingSoundCount), true},
      {"frame: spriteMovieCount", filled(g_frameHooks.spriteMovieCount, kDefaultFrameHooks.spriteMovieCount), true},
      {"sprite movies: advance", filled(g_spriteMovieHooks.advance, kDefaultSpriteMovieHooks.advance), true},
      {"sprite movies: remove", filled(g_spriteMovieHooks.remove, kDefaultSpriteMovieHooks.remove), true},
      {"sprite movies: removeAll", filled(g_spriteMovieHooks.removeAll, kDefaultSpriteMovieHooks.removeAll), true},
      {"sprite movies: hidesSprite", filled(g_spriteMovieHooks.hidesSprite, kDefaultSpriteMovieHooks.hidesSprite), true},
      {"sprite movies: has", filled(g_spriteMovieHooks.has, kDefaultSpriteMovieHooks.has), true},
      {"sprite movies: rebuild", filled(g_spriteMovieHooks.rebuild, kDefaultSpriteMovieHooks.rebuild), true},
      {"sprite movies: loopValue", filled(g_spriteMovieHooks.loopValue, kDefaultSpriteMovieHooks.loopValue), true},
      {"sprite movies: firstFrame", filled(g_spriteMovieHooks.firstFrame, kDefaultSpriteMovieHooks.firstFrame), true},
      {"script: runMessageLine",
       filled(g_messageLineHooks.runMessageLine, kDefaultMessageLineHooks.runMessageLine), true},
      {"sound: mainWindow", filled(g_soundHooks.mainWindow, kDefaultSoundHooks.mainWindow), true},
      {"jump: commitFrame", filled(g_jumpHooks.commitFrame, kDefaultJumpHooks.commitFrame), true},
      {"jump: rebuildAfterJump", filled(g_jumpHooks.rebuildAfterJump, kDefaultJumpHooks.rebuildAfterJump), true},
      {"archive: errorc", filled(g_archiveHooks.errorc, kDefaultArchiveHooks.errorc), true},
      {"language: funcLua", filled(g_languageHooks.funcLua, kDefaultLanguageHooks.funcLua), true},
      {"language: funcSqu", filled(g_languageHooks.funcSqu, kDefaultLanguageHooks.funcSqu), true},
      {"language: execLua", filled(g_languageHooks.execLua, kDefaultLanguageHooks.execLua), true},
      {"language: execSqu", filled(g_languageHooks.execSqu, kDefaultLanguageHooks.execSqu), true},
      {"shell: rebuildMenu", filled(g_shellHooks.rebuildMenu, kDefaultShellHooks.rebuildMenu), true},
      {"graphics: updateWindowSizeMenu",
       filled(g_graphicsHooks.updateWindowSizeMenu, kDefaultGraphicsHooks.updateWindowSizeMenu), true},
      {"renderer: createGroupRenderTextures",
       filled(g_rendererHooks.createGroupRenderTextures, kDefaultRendererHooks.createGroupRenderTextures), true},
      {"renderer: releaseGroupRenderTextures",
       filled(g_rendererHooks.releaseGroupRenderTextures, kDefaultRendererHooks.releaseGroupRenderTextures), true},
      {"renderer: installTransitionDraws",
       filled(g_rendererHooks.installTransitionDraws, kDefaultRendererHooks.installTransitionDraws), true},
      {"renderer: updateMotions", filled(g_rendererHooks.updateMotions, kDefaultRendererHooks.updateMotions), true},
      {"renderer: drawStage", filled(g_rendererHooks.drawStage, kDefaultRendererHooks.drawStage), true},
      {"window: repaintMainWindow", filled(g_windowHooks.repaintMainWindow, kDefaultWindowHooks.repaintMainWindow), true},
      {"run end: endRunNow", filled(g_runEndHooks.endRunNow, kDefaultRunEndHooks.endRunNow), true},
  };
  // Only rows with a built owner are checked, and the failure message names the hook that still
  // holds its default.
  for (const auto& row : rows) EXPECT_TRUE(!row.ownerBuilt || row.isFilled) << row.hook << " is still the default";
}

TEST(HookRecords, ScriptGetsThePluginLoaderAndTheEngineCommands) {
  // Each test installs the hooks itself, so it does not depend on which test runs first; this
  // relies on installEngineHooks being safe to repeat.
  installEngineHooks();
  // Equal data pointers show that the script is given the engine's command list itself, not a copy
  // of it.
  EXPECT_EQ(engineCommands().data(), engineCommandList().data());
  EXPECT_FALSE(engineCommands().empty());
  // Both plugin-loader functions must differ from their defaults after installation.
  EXPECT_NE(g_pluginLoader.load, kDefaultPluginLoader.load);
  EXPECT_NE(g_pluginLoader.release, kDefaultPluginLoader.release);
  // Releasing a name that was never loaded returns 0 instead of failing.
  EXPECT_EQ(g_pluginLoader.release("never-loaded.dll"), 0);
}

}  // namespace
