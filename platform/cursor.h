// The system cursor: colour cursors made from pixels, and moving the cursor.
#pragma once
#include <cstdint>

// A colour cursor from width x height pixels 0xAARRGGBB (rows top first) with its hot
// spot; null only for an empty picture. Where the video driver has no cursors the
// handle holds none and showing it changes nothing. Free with platformFreeCursor.
void* platformCreateCursor(const uint32_t* pixels, int width, int height, int hotX, int hotY);
void platformFreeCursor(void* cursor);
// Shows this cursor over the windows; null brings the system arrow back.
void platformSetCursor(void* cursor);
// Puts the cursor at (x, y) in the window's client coordinates.
void platformWarpCursor(void* window, int32_t x, int32_t y);
