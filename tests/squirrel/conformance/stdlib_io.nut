// The io library: files, the standard streams, loading and compiled closures.
function show(x) { print(x + "\n"); }
function err(f) { try { f(); print("no error\n"); } catch (e) { print("error: " + e + "\n"); } }

local name = "io_test_file.tmp";
local f = file(name, "wb+");
show(typeof f + " " + f.len() + " " + f.tell());
f.writen(7, 'i');
f.writen(2.5, 'f');
local bl = blob();
bl.writen(0x41424344, 'i');
f.writeblob(bl);
show(f.len() + " " + f.tell());
f.seek(0);
show(f.readn('i') + " " + f.readn('f') + " " + f.readblob(4).len());
err(@() f.readblob(1));
show(f.eos() != null);
f.seek(-4, 'e');
show(f.readn('b'));
f.flush();
f.close();
err(@() f.len());
local r = file(name, "r");
show(r.len());
r.close();
err(@() file("no_such_dir/none.txt", "r"));
err(@() file(name, "x"));
remove(name);

// scripts from files: loadfile, dofile with this, raiseerror
local script = "script_test.tmp.nut";
local sf = file(script, "w");
local src = "return this.base_value + vargv.len();";
foreach (c in src) sf.writen(c, 'b');
sf.close();
local loaded = loadfile(script);
show(typeof loaded);
base_value <- 40;
show(loaded());
show(dofile(script));
remove(script);
err(@() loadfile("missing_script.nut"));
local broken = file(script, "w");
foreach (c in "local = ;") broken.writen(c, 'b');
broken.close();
err(@() loadfile(script));
remove(script);

// compiled closures: written, read back and run; damaged data is refused
local compiled = "closure_test.tmp.cnut";
function compute(a, b = 2) {
  local t = {sum = a + b};
  foreach (k, v in t) return k + "=" + v;
}
writeclosuretofile(compiled, function() { return compute(3) + " " + "text".toupper(); });
show(loadfile(compiled)());
local data = file(compiled, "rb");
local bytes = data.readblob(data.len());
data.close();
show(bytes[0] + " " + bytes[1]);  // 0xFAFA marks a compiled script
local shorter = file(compiled, "wb");
bytes.seek(0);
shorter.writeblob(bytes.readblob(bytes.len() / 2));
shorter.close();
err(@() loadfile(compiled));
remove(compiled);
getconsttable().Colors <- ["red"];
local uses_enum = compilestring("return function() { return Colors; }")();
err(@() writeclosuretofile(compiled, uses_enum));
local outer = 1;
err(@() writeclosuretofile(compiled, function() { return outer; }));

show(typeof stdout + " " + typeof stdin + " " + typeof stderr);
stdout.writen('o', 'b');
stdout.writen('k', 'b');
stdout.writen('\n', 'b');
stdout.flush();
