// Number literals keep their low 32 bits; enum members without a value count on their own.
local literals = [
  ["4294967298", 4294967298], ["6000000000", 6000000000], ["4294967295", 4294967295],
  ["2147483648", 2147483648], ["-2147483648", -2147483648], ["99999999999", 99999999999],
  ["0xFFFFFFFF", 0xFFFFFFFF], ["0x80000000", 0x80000000], ["037777777777", 037777777777],
  ["040000000001", 040000000001], ["08", 08], ["0", 0], ["'\\xff'", '\xff'], ["'\\x80'", '\x80'],
  ["1e3", 1e3], ["1.e2", 1.e2], ["2.5E-1", 2.5E-1], ["5000000000.0", 5000000000.0],
];
foreach (l in literals) print(l[0] + " -> " + l[1] + " " + typeof l[1] + "\n");

enum Mode { Idle, Run = 5, Walk, Back = -1, Stop }
print(Mode.Idle + " " + Mode.Run + " " + Mode.Walk + " " + Mode.Back + " " + Mode.Stop + "\n");
enum Mixed { A = "a", B, C = 2.5, D }
print(Mixed.A + " " + Mixed.B + " " + Mixed.C + " " + Mixed.D + "\n");

local sources = [
  "return 018",
  "return 09",
  "enum G { Q } return G.R",
  "enum G { Q } local e = G; return e",
  "const K = -\"x\"",
  "const K = [1]",
  "enum E { A = -B }",
  "return 1e",
];
foreach (src in sources) {
  try {
    print(src + " -> " + compilestring(src)() + "\n");
  } catch (e) {
    print(src + " -> error: " + e + "\n");
  }
}
