// Kept on purpose: the error report shows a local that holds true as true (3.0.4 shows "false").
function check(enabled, visible) {
  if (!enabled) throw "disabled";
}
check(false, true);
