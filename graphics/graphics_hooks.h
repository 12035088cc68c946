// What the renderer calls in the layers above it. Each field starts as a do-nothing
// default; its owner assigns it in its install function, which the engine's start-up
// (app/hooks.cpp) calls once. Assign only your own fields; a part of the renderer that
// needs a call upward (the text objects at shutdown, say) adds its field here.
#pragma once

struct GraphicsHooks {
  // Window shell (shell, registerShellHooks): puts the main window into the current mode.
  void (*applyScreenMode)(int resetArg, int recentre, int keepMaximised);
  // Window shell (shell, registerShellHooks): the button bound to sprite n takes the
  // sprite's new rectangle (after a command moved or resized it).
  void (*refreshButton)(int n);
  // Window shell (shell, registerShellHooks): sprite n was deleted, so the button bound to
  // it is no longer hit-tested nor selected by the keys.
  void (*forgetButton)(int n);
  // Screen menu (shell, installScreenMenuHooks): relabels the window-size items after the
  // client size changed.
  void (*updateWindowSizeMenu)();
};

extern GraphicsHooks g_graphicsHooks;
// The defaults, for tests that check which hooks are filled.
extern const GraphicsHooks kDefaultGraphicsHooks;
