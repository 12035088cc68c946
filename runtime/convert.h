// Number <-> text converters in radix 10, 16 and 32.
// Formatters write the shortest digit string (no prefix, no zero fill, upper-case letters).
// Parsers never fail: blanks (tab, space) are skipped, then every byte up to the terminator
// adds its digit value (0..31 from "0-9A-Va-v", 0 for anything else); arithmetic wraps.
// The buffer forms are exported to plug-ins under their plain names.
#pragma once

#include <cstdint>
#include <string>

extern "C" {

// Formatters into a caller buffer; each returns `buffer`, zero-terminated.
// Buffer sizes needed: itoa10 12, lltoa10/ulltoa10 21, ulltoa16 17, ulltoa32 14,
// ultoa10/ttoa10 11, itoa16 9, itoa32 8, dtoa10/ftoa10 19.
char* itoa10(int32_t value, char* buffer);
char* itoa16(uint32_t value, char* buffer);
char* itoa32(uint32_t value, char* buffer);
char* lltoa10(int64_t value, char* buffer);
char* ulltoa10(uint64_t value, char* buffer);
char* ulltoa16(uint64_t value, char* buffer);
char* ulltoa32(uint64_t value, char* buffer);
char* ultoa10(uint32_t value, char* buffer);
char* ttoa10(uint32_t value, char* buffer);  // same as ultoa10
char* dtoa10(double value, char* buffer);    // up to six fraction digits, no exponent
char* ftoa10(float value, char* buffer);

// Parsers of a zero-terminated buffer. Decimal forms take one "+" or "-";
// radix 16 and 32 take no sign ("-" is a zero digit there).
int32_t atoi10(const char* text);
uint32_t atoul10(const char* text);  // same as atoi10
uint32_t atoi16(const char* text);
uint32_t atoi32(const char* text);
int64_t atoll10(const char* text);
uint64_t atoull10(const char* text);  // same as atoll10
uint64_t atoull16(const char* text);
uint64_t atoull32(const char* text);
double atod10(const char* text);  // 32-bit accumulator / 32-bit divisor, no exponent
float atof10(const char* text);

}  // extern "C"

// Formatters to a string: the text of the buffer formatter of the same name.
std::string itos10(int32_t value);
std::string itos16(uint32_t value);
std::string itos32(uint32_t value);
std::string lltos10(int64_t value);
std::string ultos10(uint32_t value);
std::string ttos10(uint32_t value);
std::string ulltos10(uint64_t value);
std::string ulltos16(uint64_t value);
std::string ulltos32(uint64_t value);
std::string dtos10(double value);
std::string ftos10(float value);

// Parsers of a string: the buffer parser of the same radix over the string's bytes
// (an embedded zero byte ends the text, as for the buffer form).
int32_t stoi10(std::string text);
uint32_t stoul10(std::string text);
uint32_t stoi16(std::string text);
uint32_t stoi32(std::string text);
int64_t stoll10(std::string text);
uint64_t stoull10(std::string text);
uint64_t stoull16(std::string text);
uint64_t stoull32(std::string text);
double stod10(std::string text);
float stof10(std::string text);
