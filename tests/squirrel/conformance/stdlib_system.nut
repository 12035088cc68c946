// The system library.
function show(x) { print(x + "\n"); }
show(typeof clock() + " " + (clock() >= 0));
show(typeof time() + " " + (time() > 1000000000));
local d = date(0, 'u');
show(d.year + "-" + d.month + "-" + d.day + " " + d.hour + ":" + d.min + ":" + d.sec + " " + d.wday + " " + d.yday);
local d2 = date(86400 * 365 + 3600 * 5 + 61, 'u');
show(d2.year + " " + d2.yday + " " + d2.hour + " " + d2.min + " " + d2.sec);
show(typeof date().year);
show(getenv("SQ_CONFORMANCE_SURELY_UNSET") == null);
show(typeof getenv("PATH"));
local name = "system_test_file.tmp";
local f = file(name, "w");
f.writen(65, 'b');
f.close();
rename(name, name + "2");
show(file(name + "2", "r").len());
remove(name + "2");
try { file(name + "2", "r"); } catch (e) { show(e); }
try { remove(name + "2"); } catch (e) { show(e); }
try { rename("no_such_file.tmp", "other.tmp"); } catch (e) { show(e); }
show(system("exit 0") == 0);
