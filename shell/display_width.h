// The display width a run draws at: the "Resolution" setting, unless the canvas it gives
// is larger than the device can draw into or than any screen can show.
#pragma once

// The largest canvas edge a screen whose longest edge is `screenEdge` can show: the canvas
// is drawn down to the screen through a linear filter, which reads 2 x 2 pixels, so a
// canvas more than twice as large has pixels no screen shows. 0 for no known screen.
int screenCanvasLimit(int screenEdge);

// The width to draw a game of gameW x shownH at for the display width `width` (the game's
// own width when 0): `width`, or the game width when `width` is below 1, or above the game
// width with a canvas edge beyond `limit` (0: no limit). A refused width is reported unless
// `quiet`; the setting itself is left as it is, for the settings file to keep.
int displayWidthInEffect(int width, int gameW, int shownH, int limit, bool quiet);
