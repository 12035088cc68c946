// The display scale the text objects place and size glyphs by (set by the screen command).
#pragma once
extern float g_screenScale;
