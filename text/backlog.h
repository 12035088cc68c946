// The backlog ring: the last 200 messages' text, speaker name, origin and line count.
// The entry g_logIndex is the one being written; the writers here never pass its end.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/sprites/log_image.h"

constexpr int kLogEntries = 200;
constexpr int kLogTextBytes = 1024;
constexpr int kLogNameBytes = 256;

extern char g_logText[kLogEntries][kLogTextBytes];
extern char g_logName[kLogEntries][kLogNameBytes];
extern uint64_t g_logScript[kLogEntries];
extern uint16_t g_logLine[kLogEntries], g_logSaveDepth[kLogEntries];
extern uint16_t g_logScreenX[kLogEntries], g_logScreenY[kLogEntries], g_logScreenW[kLogEntries],
    g_logScreenH[kLogEntries];
extern uint8_t g_logLineCounts[kLogEntries], g_logSaveFlags[kLogEntries];
// Sprite snapshots taken when each entry closed; a list ends at the first empty image name.
extern LogImage g_logImages[kLogEntries][kLogImagesPerEntry];
extern int g_logIndex;       // entry being written, 0..199
extern int g_logCount;       // valid entries, 1..200
extern int g_logTextPos;     // write position in its text
extern int g_logNameLength;  // length of the current message's speaker name

// The save flag (setSaveFlag) and the depth of the in-memory save stack, recorded with
// each message's origin; the stack's text, which a new game (formatMess) empties with the
// backlog.
extern int g_saveFlag;
extern int g_saveStackDepth;
extern std::string g_pushedState;

// The entry of age (0 the current one), or -1 when the age is outside 0..199.
int logEntryOfAge(int age);
// Snapshot of sprite n as record *r of the current entry when the sprite shows; *r counts
// every snapshot taken, those past the entry's 16 records are not stored.
void recordLogImage(int n, int* r);
// Closes the current entry's sprite list: the stage's visible sprites (and the members of
// rendered groups) as snapshots, "バックログイメージの画像数が" n "です" when more than 15 remain.
void recordLogImages();
// Zeroes the whole ring and its cursor; one valid entry.
void clearBacklog();
// Appends n bytes of CP932 text to the current entry and keeps it zero-terminated. What does
// not fit before the entry's last byte is dropped, never half a double-byte character.
// Gives the number of bytes written.
int appendLogText(const char* bytes, int n);
