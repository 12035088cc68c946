// suspend() in the main script suspends the VM: the run stops there and control returns to the
// host, which may wake the VM up later (this runner does not).
print("before\n");
function pause() { return suspend("paused"); }
local r = pause();
print("after " + r + "\n");
