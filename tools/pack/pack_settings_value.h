// The values pack settings takes: the engine reads a number digit by digit, whatever the
// characters are ("off" reads as 2565), so a number key takes a number written as one.
#pragma once
#include <string>

// True when the value of the key reads as it is written: a decimal number (blanks and a sign
// allowed) for a number key, "0x" and hexadecimal digits for a colour, anything for a text
// or a key the table does not hold (Integer, String, saveProtect).
bool settingValueReadsAsWritten(const std::string& key, const std::string& value);
