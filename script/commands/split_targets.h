// The targets of split, splitU and regexp_split in the own script.
#pragma once
#include <string>
#include <vector>

// Assigns pieces to own-script targets as the string command split does: each target
// is a variable reference with an optional "=default"; a missing or empty piece takes
// the default (else "" or 0). Returns false (after a report) on a target that names no
// variable.
bool assignSplitTargets(const std::vector<std::string>& pieces, const std::vector<std::string>& targets);
