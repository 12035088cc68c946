// The error report: the native that raised the error has no frame of its own (the one that
// called the failing function keeps its frame), an anonymous function is "unknown", and each
// local shows in its own form.
local pick = function(list) {
  local ratio = 0.1, ok = true, none = null, name = "text", count = -3;
  return list.top();
};
print((pick.getinfos().name == null) + "\n");
pick.call(this, []); print("not reached\n");
