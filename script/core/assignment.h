// The assignment command: cal %a = 1, %b += %a * 2, $s += 'x', *($buf + 4)2 = 0x1234.
#pragma once
#include <cstddef>

// cal: runs each comma-separated assignment statement of the text in order.
void handleCal(const char* text, int length);
// One assignment statement (target, operator, expression); problems are reported and
// assign nothing.
void runAssignment(const char* text, size_t length);
