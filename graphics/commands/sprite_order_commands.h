// Draw order and groups: sp_o / sp_ox give sprites a new order value within their group
// (order key order x 1024 + number, or the number at order 0; higher keys lie further
// back); sp_g moves a sprite into the group of a group sprite, or back to the stage (0).
#pragma once

void cmd_sp_o(void* vm);   // n, order
void cmd_sp_ox(void* vm);  // first, last (clamped to 0-999), order
void cmd_sp_g(void* vm);   // n, group sprite number (0 the stage)

// Whether putting sprite n into group g would make a group contain itself (g is n or
// lies inside n's groups); the deletion of group members would then never end.
bool groupWouldContain(int n, int g);
