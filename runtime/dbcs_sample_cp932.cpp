// A Japanese sample literal, compiled like every *_cp932.cpp unit: the build must turn it
// into Shift-JIS bytes (表 = 0x95 0x5C, 示 = 0x8E 0xA6). Only the tests read it.
extern const char kDbcsSample[];
const char kDbcsSample[] = "表示\\";
