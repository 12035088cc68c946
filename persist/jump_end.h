// The stage and sound steps of the end of a fast-forward, handed to the interpreter.
#pragma once

// Fills the interpreter's jump hooks (start-up).
void installJumpHooks();
