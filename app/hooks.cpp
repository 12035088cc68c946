// Start-up of the hook records: each owner fills its own fields.
#include "app/startup.h"
#include "graphics/graphics.h"
#include "persist/persist.h"
#include "plugin_host/plugin_host.h"
#include "shell/main_window.h"
#include "sound/sound.h"
#include "text/text.h"

void installEngineHooks() {
  installRendererHooks();
  installScriptHooks();
  registerShellHooks();
  installTextHooks();
  initSound();
  installPluginLoader();
  installJumpHooks();
  setEngineCommands(engineCommandList());
  g_runEndHooks.endRunNow = endEngineNow;
}
