// Declaring, testing and erasing named variables: int, string, variableExist, variableErase.
#pragma once

void handleInt(const char* text, int length);
void handleString(const char* text, int length);
void handleVariableExist(const char* text, int length);
void handleVariableErase(const char* text, int length);
