// The wallpaper: the picture painted around the game in the full-screen modes that leave
// a border ("Original" and "Normal").
#pragma once

void cmd_setWallPaper(void* vm);  // path ("" for black)

// Hands the border picture to the renderer: the "WallPaper" image in "Original" and
// "Normal" full screen, else black.
void rebuildWallpaperBrush();
// Sets "WallPaper"; a path the setting cannot hold whole is refused (0, reported).
int setWallPaper(const char* path);
