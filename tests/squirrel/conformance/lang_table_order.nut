// Tables iterate in 3.0's order, which follows from its hash of each key (a string's length
// and first bytes, signed; a number's integer value), the order of insertion, deletion, the
// growth and shrinking of the table, clear() and clone.
function order(t) {
  local s = "";
  foreach (k, v in t) s += k + ",";
  return s;
}
local seed = 12345;
function rnd(n) {
  seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF;
  return (seed >> 8) % n;
}
local letters = "abcdefghijklmnopqrstuvwxyz_0123456789";
function key() {
  switch (rnd(5)) {
    case 0: return rnd(300) - 100;
    case 1: return rnd(40) + 0.5;
    case 2: {  // a short name
      local s = "";
      for (local n = rnd(8) + 1; n > 0; n--) s += letters[rnd(letters.len())].tochar();
      return s;
    }
    case 3: {  // a long text, sampled by the hash
      local s = "";
      for (local n = rnd(90) + 30; n > 0; n--) s += letters[rnd(6)].tochar();
      return s;
    }
    default: {  // bytes above 0x7F
      local s = "";
      for (local n = rnd(6) + 1; n > 0; n--) s += [0x82, 0xA0, 0xFF, 0x41, 0x9F][rnd(5)].tochar();
      return s;
    }
  }
}
for (local round = 0; round < 12; round++) {
  local t = {};
  local keys = [];
  for (local step = rnd(60) + 1; step > 0; step--) {
    local r = rnd(10);
    if (r < 3 && keys.len()) {
      delete t[keys.remove(rnd(keys.len()))];
    } else if (r == 3 && round % 3 == 0) {
      t = clone t;
    } else {
      local k = key();
      if (!(k in t)) keys.append(k);
      t[k] <- step;
    }
  }
  print(order(t) + "\n");
}
local lit = {one = 1, two = 2, three = 3, four = 4, five = 5, six = 6, seven = 7, eight = 8, nine = 9};
print(order(lit) + "\n");
lit.clear();
foreach (k in [5, 1, 9, 13]) lit[k] <- 0;
print(order(lit) + "\n");
class Base { x = 1; y = 2; function f() {} static s = 3; }
class Derived extends Base { w = 4; function g() {} }
print(order(Base) + "\n" + order(Derived) + "\n");
