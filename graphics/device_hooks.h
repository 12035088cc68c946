// What device creation, reset and shutdown call in the renderer's other parts, the
// text objects and the window shell. Those whose owner is not built yet have a weak
// default in device_hooks.cpp (doing nothing) that the owner's definition replaces.
#pragma once

void registerTransitionPatterns();
void installRuleShaderDraw();  // puts drawRuleShader into slot 3 of transitionDraw
void releaseAllSprites();
void releaseTextObjects();      // CString::Release of the four text objects
void applyScreenMode(int apply, int resize, int third);  // window shell
