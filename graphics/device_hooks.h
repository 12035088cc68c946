// The one call device shutdown makes into the window shell (leaving exclusive full
// screen). The named-pattern registry, the rule shader draw and the text objects add
// their calls to device creation and shutdown when they are built.
#pragma once

void applyScreenMode(int apply, int resize, int third);  // window shell
