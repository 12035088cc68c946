// The error report lists the whole call stack but the locals of ten levels only, the handler's own first.
function dive(n) {
  local here = n;
  if (n == 0) return here + missing;
  local deeper = dive(n - 1); return deeper;
}
print("before\n");
dive(12); print("not reached\n");
