// Copies of a game's font files in the private font folder, for registration. A copy lives
// in a sub-folder named by a hash of its bytes ("<folder><16 hex digits>/<name>", or
// "<digits>-<n>/" when other bytes already hold that name there), so games shipping
// different fonts under one file name never share a copy. A copy once there is never
// rewritten: another engine may have registered it.
#pragma once
#include <string>

// Finds the copy of data named `name` under folder (host path, with its final "/"), or
// writes it whole: *temp is its code-page path, *wrote whether this call made it. False
// with errno set when it can be neither found nor written.
bool placeFontCopy(const std::string& folder, const std::string& name, const std::string& data, std::string* temp,
                   bool* wrote);
