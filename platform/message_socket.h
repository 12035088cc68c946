// Texts other programs send to the game's window (in place of WM_COPYDATA): a datagram
// socket in $XDG_RUNTIME_DIR named after the window class, usable by this user only
// (mode 0600). Each datagram is one payload of at most 64 KiB.
#pragma once
#include <string>

// Opens the socket (1), or 0 when there is no runtime folder, the name does not fit, or
// another running program already owns the name. A stale socket left by a crash is replaced.
int platformOpenMessageSocket(const char* windowClass);
// Every payload waiting, joined with commas (the pieces come out the same as from each
// payload alone); false when none is waiting.
bool platformReceiveMessages(std::string* payloads);
// Closes the socket and removes its name.
void platformCloseMessageSocket();
