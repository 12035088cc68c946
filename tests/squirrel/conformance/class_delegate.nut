// The class default delegate: getbase and the other methods the manual lists for classes.
function show(x) { print(x + "\n"); }
function err(f) { try { f(); print("no error\n"); } catch (e) { print("error: " + e + "\n"); } }

class Base </ tag = "base" /> {
  function name() { return "base"; }
}
class Derived extends Base {
  </ doc = "the count" /> count = 1;
  function name() { return "derived"; }
}
class Third extends Derived {}

show(Derived.getbase() == Base);
show(Third.getbase() == Derived);
show(Third.getbase().getbase() == Base);
show(Base.getbase() == null);
show(typeof Derived.getbase());
err(@() Derived.getbase(1));

// attributes of the class and of a member
show(Base.getattributes(null).tag);
show(Derived.getattributes("count").doc);
show(Derived.setattributes("count", {doc = "new"}).doc);
show(Derived.getattributes("count").doc);

// raw access without delegation
show(Derived.rawget("count"));
show(Derived.rawin("name") + " " + Derived.rawin("nothing") + " " + Derived.rawin("getbase"));
Derived.rawset("count", 5);
show(Derived.rawget("count"));
err(@() Derived.rawget("nothing"));

// members added before the first instance; instance() skips the constructor
class Late {
  built = false;
  constructor() { built = true; }
}
Late.newmember("extra", 10);
Late.rawnewmember("size", 3, {unit = "px"});
Late.newmember("shared", "s", null, true);
show(Late.extra + " " + Late.size + " " + Late.getattributes("size").unit + " " + Late.shared);
local bare = Late.instance();
show(bare.built + " " + bare.extra);
show(Late().built);
show(typeof Late.weakref().ref() + " " + (Late.tostring().find("class") != null));
