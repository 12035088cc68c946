// Assigning split pieces to the own script's target list.
#include "script/commands/split_targets.h"

#include "runtime/convert.h"
#include "runtime/dbcs.h"
#include "runtime/trim.h"
#include "script/core/error_report.h"
#include "script/core/variables.h"
#include "script/core/script_host_messages.h"

namespace {

// Position of the first "=" outside quotes; a quote opens a stretch only when the same
// quote occurs again later. npos when there is none.
size_t findDefaultSeparator(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // A lead byte takes its trail byte along, so a trail byte equal to a quote or "=" is not read
    // as one.
    if (isLeadByte(c) && i + 1 < s.size()) {
      ++i;
    } else if (c == '"' || c == '\'') {
      size_t close = s.find(static_cast<char>(c), i + 1);
      // An unmatched quote is an ordinary character: in "a=b (with the quote first) the "=" at
      // index 2 is found.
      if (close != std::string::npos)
        i = close;
    } else if (c == '=') {
      return i;
    }
  }
  return std::string::npos;
}

}  // namespace

bool assignSplitTargets(const std::vector<std::string>& pieces, const std::vector<std::string>& targets) {
  for (size_t k = 0; k < targets.size(); ++k) {
    const std::string& target = targets[k];
    size_t eq = findDefaultSeparator(target);
    // When there is no "=", substr(0, npos) takes the whole target as the reference.
    std::string ref(trimmed(std::string_view(target).substr(0, eq)));
    std::string value = k < pieces.size() ? pieces[k] : std::string();
    // The default is used only when the piece is empty or missing: the target %n=5 with the piece
    // "" gives 5.
    if (value.empty() && eq != std::string::npos) {
      value = trimmed(std::string_view(target).substr(eq + 1));
      // Matching outer quotes are stripped, so $s="a b" gives a b.
      if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    }
    if (!ref.empty() && ref[0] == '%') {
      int32_t* var = parseIntVariable(ref.data(), ref.size());
      if (!var) {
        errorc(kBadIntVariable, 1);
        // Targets before the bad one keep their new values.
        return false;
      }
      int32_t number;
      // A value starting with "%" is read from that variable; otherwise a second character "x"
      // means hexadecimal ("0x1F" gives 31), and anything else is decimal.
      int32_t* source = value.empty() || value[0] != '%' ? nullptr : parseIntVariable(value.data(), value.size());
      if (source)
        number = *source;
      else if (value.size() >= 2 && value[1] == 'x')
        number = static_cast<int32_t>(atoi16(value.c_str()));
      else
        number = atoi10(value.c_str());
      *var = number;
    } else {
      std::string* var = ref.empty() || ref[0] != '$' ? nullptr : parseStringVariable(ref.data(), ref.size());
      if (!var) {
        errorc(kBadStringVariable, 1);
        return false;
      }
      // Targets are assigned in order, so a default such as $b=$a sees the value $a took earlier
      // in the same list.
      if (!value.empty() && value[0] == '$')
        if (std::string* source = parseStringVariable(value.data(), value.size()))
          value = *source;
      *var = value;
    }
  }
  return true;
}
