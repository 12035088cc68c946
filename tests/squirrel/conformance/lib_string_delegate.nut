// The string, number and bool default delegates with edge arguments.
dofile("lib_cases.inc");

// len, find: a start outside the string finds nothing; the search ends at a zero byte.
run([
  "`hello`.len()", "`a\\0b`.len()", "``.len()",
  "`hello`.find(`l`)", "`hello`.find(`l`, 3)", "`hello`.find(`l`, 4)", "`hello`.find(`l`, 2.9)",
  "`hello`.find(`l`, -1)", "`hello`.find(`l`, 5)", "`hello`.find(`l`, 9)", "`hello`.find(`lo`)", "`hello`.find(`low`)",
  "`hello`.find(``)", "`hello`.find(``, 4)", "`hello`.find(``, 5)", "``.find(``)", "`a\\0b`.find(`b`)", "`ab`.find(`b\\0c`)",
  "`hello`.find()", "`hello`.find(1)", "`hello`.find(`l`, `1`)", "`hello`.find(`l`, 1, 2)",
]);
// slice: no argument is the whole string; a start before the string is refused.
run([
  "`hello`.slice()", "`hello`.slice(1)", "`hello`.slice(-2)", "`hello`.slice(1, -1)", "`hello`.slice(1.7, 3.2)",
  "`hello`.slice(5)", "`hello`.slice(6)", "`hello`.slice(0, 6)", "`hello`.slice(3, 2)",
  "`hello`.slice(-6, -7)", "`hello`.slice(null)", "`hello`.slice(0, null)", "`hello`.slice(`1`)", "`hello`.slice(1, 2, 3)",
]);
// tointeger, tofloat: a string with a '.' reads as a C float; any other as a whole number (an
// exponent after the digits aside). Past the integer range the platform's long decides.
run([
  "`12`.tointeger()", "` 12 `.tointeger()", "`+7`.tointeger()", "`12abc`.tofloat()", "`-0`.tointeger()", "`-0`.tofloat()",
  "`-0.0`.tofloat()", "`0.0`.tofloat()", "`1e3`.tointeger()", "`1e3`.tofloat()", "`1.5e3`.tointeger()", "`3.7.1`.tointeger()",
  "`3.7.1`.tofloat()", "`.5`.tofloat()", "`5.`.tofloat()", "`1 .5`.tofloat()", "`0x10`.tointeger()", "`0x1.8`.tofloat()",
  "`3000000000.5`.tointeger()",
  "`abc`.tointeger()", "``.tofloat()", "`.`.tofloat()", "`-`.tointeger()", "`nan`.tofloat()",
]);
// tolower, toupper, tostring, weakref
run([
  "`AbC1`.tolower()", "`AbC1`.toupper()", "`\\xc4\\xe4`.toupper()", "`x`.tostring()", "typeof `x`.weakref()",
  "`x`.weakref().ref()", "`x`.len(1)",
]);
// numbers and bools: tochar keeps the low byte as a C char does, so -125 and 131 are one byte.
run([
  "(65).tochar()", "(-125).tochar()", "(131).tochar()", "(321).tochar()", "(65.9).tochar()", "(-125.5).tochar()",
  "(0).tochar()", "(-125).tochar() == `\\x83`", "format(`%c`, -125) == `\\x83`", "format(`%c%c`, 131, 65) == `\\x83` + `A`",
  "true.tochar()", "false.tochar()", "true.tointeger()", "false.tofloat()", "true.tostring()", "true.weakref()",
  "(2.7).tointeger()", "(-2.7).tointeger()", "(3e9).tointeger()", "(7).tofloat()", "(1.5).tostring()", "(5).weakref()",
  "(5).tointeger(1)",
]);
