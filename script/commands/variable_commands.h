// Declaring, testing and erasing named variables: int, string, variableExist, variableErase.
#pragma once

void handleInt(const char* text, int length);
void handleString(const char* text, int length);
// The same declarations without naming a running command: the settings and save readers
// declare their saved variables with them, and a later report belongs to their command.
void declareIntVariables(const char* text, int length);
void declareStringVariables(const char* text, int length);
void handleVariableExist(const char* text, int length);
void handleVariableErase(const char* text, int length);
