// Run-time error texts.
function err(f) { try { f(); print("no error\n"); } catch (e) { print(e + "\n"); } }

// a failed comparison shows numbers and strings as they are, other values by type
err(@() 1 < "x");
err(@() "abc" >= 2.5);
err(@() 0.1 > "0.1");
err(@() -7 <= "");
err(@() 1 <=> [1]);
err(@() {} < "t");
class C {}
err(@() C() > 1.5);

// arrays
err(@() [1, 2].remove(2));
err(@() [].top());
err(@() [].pop());
err(@() [1, 2].insert(3, 0));
err(@() [1, 2, 3].slice(2, 1));
err(@() [1, 2, 3].slice(-1, 1));
err(@() [1, 2, 3].slice(0, 4));
err(@() "abc".slice(3, 2));
err(@() "abc".slice(1, 5));
err(function() { local a = [1]; a.name = 1; });
err(function() { local a = [1]; a[null] = 1; });
err(function() { local a = [1]; a[1] = 1; });
err(function() { local a = [1]; delete a[0]; });

// raw access to a missing key
err(@() {}.rawget("k"));
err(@() {a = 1}.rawget(1));
class D { x = 1; }
err(@() D.rawget("y"));
err(@() D().rawget("y"));
