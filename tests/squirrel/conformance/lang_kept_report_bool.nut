// Kept on purpose: the error report shows a local that holds false as false (3.0.4 shows "true").
function check(enabled, visible) {
  if (!enabled) throw "disabled";
}
check(false, true);
