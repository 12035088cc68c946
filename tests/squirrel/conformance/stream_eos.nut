// stream.eos() is non-null when the read/write pointer is at the end, for files and blobs.
function show(x) { print(x + "\n"); }
function eos(s) { return s.eos() != null; }

local b = blob();
show(eos(b));
b.writen(1, 'i');
show(eos(b));
b.seek(0);
show(eos(b));
b.readn('c');
show(eos(b));
b.readn('s');
b.readn('c');
show(eos(b));
b.seek(-2, 'e');
show(eos(b));

local name = "eos_test_file.tmp";
local f = file(name, "wb+");
show(eos(f));
f.writen(0x01020304, 'i');
show(eos(f));
f.seek(0);
show(eos(f));
f.readn('s');
show(eos(f));
f.readn('s');
show(eos(f));
f.close();

local r = file(name, "rb");
local n = 0;
while (!eos(r)) {
  r.readn('b');
  n++;
}
show(n + " bytes");
r.seek(1);
show(eos(r));
r.seek(0, 'e');
show(eos(r));
r.close();
remove(name);
