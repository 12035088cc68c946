// Screenshots into the storage folder's "image/" and opening that folder.
#pragma once
#include <string>

// The file name of a shot taken at the given local time (seconds since 1970).
std::string screenshotFileName(long long when);
// Saves the screen as a 24-bit PNG "image" + date and time + ".png" under "image/"; a later
// shot in the same second gets "_2", "_3" ... before ".png". 1 when written.
int takeScreenshot();
// Opens the screenshot folder (made when missing) with the desktop's handler.
void openImageFolder();
