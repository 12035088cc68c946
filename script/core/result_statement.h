// Statements that ask about something and answer in an integer variable.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A statement of an integer result variable and what it asks about (variableExist,
// labelExist): fills `pieces` and gives the variable; null after a report when it has
// fewer than two pieces or the first names no integer variable.
int32_t* intResultStatement(const char* text, int length, std::vector<std::string>& pieces);
