// setMessCreate: makes the four text objects.
#pragma once

void cmd_setMessCreate(void* vm);  // glyph capacity, ruby capacity
