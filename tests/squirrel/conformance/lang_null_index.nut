// null is never a key: indexing a class, an instance or a table by null finds nothing (a free
// slot of the member table is not a member), and a native class's _get is asked instead.
class D { function f() {} x = 1 }
class G { function _get(k) { return "got " + (k == null ? "null" : k); } }
foreach (what, value in { cls = D, inst = D(), table = { a = 1 }, got = G() }) {
  try { print(what + " " + value[null] + "\n"); } catch (e) { print(what + " " + e + "\n"); }
}
try { print(blob(4)[null] + "\n"); } catch (e) { print("blob " + e + "\n"); }
print(("x" in D) + " " + (null in D) + " " + (null in D()) + "\n");
