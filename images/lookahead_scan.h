// What a read-ahead pass looks for in the coming script lines: the rules that turn a
// statement into an image name, the stop names, and the scan itself.
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Keyed by crc32_hash of the command name: a substitution expression ("s/.../.../") that
// turns the statement's argument text into an image name. The Alt rules name the face
// image shown beside the message.
extern boost::unordered_flat_map<uint32_t, std::string> g_lookaheadRules;
extern boost::unordered_flat_map<uint32_t, std::string> g_lookaheadRulesAlt;
// Keyed by crc32_hash of an image name: a pass stops at a statement naming one, and every
// pass keeps and loads them.
extern boost::unordered_flat_map<uint32_t, std::string> g_lookaheadStops;

// Image names by crc32_hash (high half 0).
using LookaheadNameMap = boost::unordered_flat_map<uint64_t, std::string>;

constexpr size_t kLookaheadFaceBytes = 64;  // the face buffer, terminator included

// Replaces the rule of the command (face: the Alt rules).
void setLookaheadRule(const char* command, const char* expression, int face);
void addLookaheadStop(const char* name);
// Enters name under its crc32_hash unless that is 0.
void addLookaheadName(LookaheadNameMap& names, const std::string& name);

// Scans lines[first...] (statements: command name, argument text, ...; other lines: the
// whole line) and enters the image names the rules derive, until a stop name; face is the
// face buffer (kLookaheadFaceBytes), cleared first. The stop names are not added here.
void scanLookaheadLines(const std::vector<std::vector<std::string>>& lines, size_t first, LookaheadNameMap& names,
                        char* face);
// The small face beside a voiced line: for a voice code (the text's first three bytes)
// under 100 modulo 300, a face whose fifth character from the end is "M" or "L" gets "S"
// there and as its seventh character, in the buffer, and the changed name is entered.
void addSmallFaceVariant(LookaheadNameMap& names, const char* voiceText, char* face);
// The voice names of the first voiced speaker line among lines[first...]: each text
// between two commas of 【speaker,voice,...】 and the one before 】. Statements and labels
// are passed over; any other line ends the search.
std::vector<std::string> scanVoiceNames(const std::vector<std::vector<std::string>>& lines, size_t first);
