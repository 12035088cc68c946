// The global text buffer and file list, and the commands that edit them: loadText,
// saveText, getText, setText, insertText, addText, sortText, clearText, setFileList.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Lines of the buffer, each with its line ending as loaded or added.
extern std::vector<std::string> g_textBuffer;
// Encoding of the last loaded file: 0 code-page text, 1 UTF-16LE, 2 UTF-16BE.
extern uint16_t g_textBufferEncoding;
// Line ending per encoding: "\r\n", the bytes 0A 00, the bytes 00 0A.
extern const std::string_view g_textLineEnds[3];
// File names listed by setFileList, read by getFileList.
extern std::vector<std::string> g_fileList;

// Splits file bytes into lines (each keeping its ending) and tells the encoding from the
// byte-order signature, which stays at the front of the first line.
void splitTextLines(const std::string& bytes, std::vector<std::string>& lines, uint16_t& encoding);
// Empties the buffer and the file list (end of the run).
void clearTextBuffers();

// Own-script commands.
void cmd_loadText(void* vm);     // path, %count
void cmd_saveText(void* vm);     // path [, first [, end [, mode]]]
void cmd_getText(void* vm);      // $out, line [, raw]
void cmd_setText(void* vm);      // text, line, ending after
void cmd_insertText(void* vm);   // text, line, ending after
void cmd_addText(void* vm);      // text, ending before, ending after
void cmd_sortText(void* vm);     // from, to, flags
void cmd_clearText(void* vm);    // none
void cmd_setFileList(void* vm);  // folder, pattern, flags, %count
