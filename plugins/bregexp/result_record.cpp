// Allocation and release of the result records handed to the caller.
#include <cstring>

#include "plugins/bregexp/bregexp_internal.h"

static ResultStorage* storageOf(RegexpResult* record) {
  // The private field points back at the storage that owns the record.
  return reinterpret_cast<ResultStorage*>(record->transTable);
}

// Frees the storage behind a record the caller passes back in, so reusing one RegexpResult* across
// calls releases each earlier record.
ResultStorage* newResult(RegexpResult** result) {
  if (result && *result) {
    delete storageOf(*result);
    *result = nullptr;
  }
  ResultStorage* s = new ResultStorage;
  s->record.transTable = reinterpret_cast<char*>(s);
  return s;
}

int finishResult(ResultStorage* storage, RegexpResult** result, int value) {
  // Deletes the storage on a zero result or a null result pointer; a null pointer also turns the
  // return into 0, so a BSubst making 3 substitutions returns 0.
  if (value == 0 || !result) {
    delete storage;
    return result ? value : 0;
  }
  RegexpResult& r = storage->record;
  r.parseStart = storage->expression.data();
  r.parseEnd = storage->expression.data() + storage->expression.size();
  *result = &r;
  return value;
}

void setMessage(char* message, const std::string& text) {
  if (!message)
    return;
  // Keeps the terminator inside the 80-byte buffer: a 100-byte error text keeps its first 79
  // bytes.
  size_t n = text.size() < kRegexpMessageSize - 1 ? text.size() : kRegexpMessageSize - 1;
  std::memcpy(message, text.data(), n);
  message[n] = 0;
}

int failCall(ResultStorage* storage, RegexpResult** result, char* message, const std::string& error) {
  setMessage(message, error);
  return finishResult(storage, result, 0);
}

BREGEXP_EXPORT void BRegfree(RegexpResult* result) {
  if (result)
    delete storageOf(result);
}
