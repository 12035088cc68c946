// The blob library: byte buffers with the stream methods.
function show(x) { print(x + "\n"); }
function err(f) { try { f(); print("no error\n"); } catch (e) { print("error: " + e + "\n"); } }

local b = blob(4);
show(typeof b + " " + b.len() + " " + b.tell() + " " + b[0]);
b[0] = 65;
b[3] = 300;
show(b[0] + " " + b[3]);
err(@() b[4]);
err(function() { b[-1] = 1; });
err(@() b.nosuchmember);
b.seek(0, 'e');
b.writen(0x01020304, 'i');
b.writen(-2, 's');
b.writen(65535, 'w');
b.writen(-1, 'c');
b.writen(255, 'b');
b.writen(1.5, 'f');
b.writen(2.25, 'd');
show(b.len() + " " + b.tell() + " " + b.eos());
b.seek(4);
show(b.readn('i') + " " + b.readn('s') + " " + b.readn('w') + " " + b.readn('c') + " " + b.readn('b') + " " +
     b.readn('f') + " " + b.readn('d'));
show(b.eos());
err(@() b.readn('i'));
err(@() b.readn('z'));
b.seek(-4, 'e');
show(b.tell());
b.seek(2, 'c');
show(b.tell());
show(b.seek(100) + " " + b.seek(1));
err(@() b.seek(0, 'x'));
b.seek(0);
local part = b.readblob(4);
show(part.len() + " " + part[0] + " " + b.tell());
local w = blob();
w.writeblob(part);
w.writeblob(part);
show(w.len() + " " + w[4]);
local sw = blob(4);
sw[0] = 1; sw[1] = 2; sw[2] = 3; sw[3] = 4;
sw.swap2();
show(sw[0] + "" + sw[1] + sw[2] + sw[3]);
sw.swap4();
show(sw[0] + "" + sw[1] + sw[2] + sw[3]);
sw.resize(2);
show(sw.len());
sw.resize(6);
show(sw.len());  // more room, the same length
local c = clone sw;
c[0] = 99;
show(sw[0] + " " + c[0] + " " + c.len());
local sum = 0;
foreach (i, v in sw) sum += v;
show(sum);
show(castf2i(1.0) + " " + casti2f(0x40490fdb) + " " + swap2(0x1234) + " " + swap4(0x12345678) + " " + swapfloat(swapfloat(2.5)));
show(b.flush());
err(@() blob(-1));
err(@() b.readblob(0));
