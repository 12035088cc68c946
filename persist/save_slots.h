// Save slot files: "save%03d.dat" (compressed) or "save%03d.txt" (plain) in the save
// folder, written whole or not at all, and checked whole before a load uses them.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/keyvalue.h"

// The slot's path: the save folder, "save", at least three digits, ".dat" (kind not 0)
// or ".txt" (kind 0).
std::string saveSlotPath(int slot, int kind);
// The container saveSave writes: the save stack and a separator line when there is one,
// the frozen state, "Comment=", the comment and a line feed.
std::string saveContainerText();
// Writes the container into the slot; a failure is reported and keeps the previous file.
int writeSaveSlot(int slot, int kind);
// Reads the slot's container into text (failures reported by the data-file reader).
int readSaveSlot(int slot, int kind, std::string& text);
// Reads and checks the slot; a container that fails the check is reported as broken.
// currentState receives the checked lines of the container's current state.
int readCheckedSaveSlot(int slot, int kind, std::string& text, KeyValueViews& currentState);
// Last-write time of the slot's file in ms since 1970 (0: no file).
uint64_t saveSlotTime(int slot, int kind);
// The slot among first..last whose file was written last (ties: the lowest), or -1.
int newestSaveSlot(int first, int last, int kind);
// "YYYY/MM/DD hh:mm:ss" of a time in ms since 1970, in local time.
std::string formatSaveTime(uint64_t ms);
