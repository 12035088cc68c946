// The script-text target links the tokenizer, the label scan and the expression evaluator
// alone: the line loop's table of routine names lives here, registering functions for the
// other script languages is dropped, and so are syntax reports.
#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/unordered/unordered_flat_set.hpp>

boost::unordered_flat_set<uint32_t> g_userFunctionNames;

void preRegisterScriptFunction(const char*, size_t) {}
void reportScriptError(const std::string&) {}
void noteScriptError(const std::string&) {}
