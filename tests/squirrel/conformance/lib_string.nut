// The string library: format, the strip functions, split and regexp, with edge arguments.
dofile("lib_cases.inc");

// format: the C library's conversions; "%%" is a percent sign; widths and precisions take
// two digits at most.
run([
  "format(`%s %d 0x%02X`, `this is a test :`, 123, 10)", "format(`%5.1f|%-4d|%+d|%x|%o|%e`, 3.14159, 7, 7, 255, 8, 1.5)",
  "format(`%c`, 65)", "format(`a%cb`, 0) == `a\\0b`", "format(`%d`, 2.9)", "format(`%f`, 2)", "format(`%5s|%-5s|%.2s`, `ab`, `ab`, `abc`)",
  "format(`%i|%u`, -1, -1)", "format(`%g|%G|%E`, 1e20, 1e-20, 2.0)", "format(`100%%`)", "format(`%%%d`, 5)",
  "format(`%s`, 12)", "format(`%d`, `1`)", "format(`%f`, null)", "format(`%c`, `a`)", "format(`%d`)", "format(`%d %d`, 1)",
  "format(`%`)", "format(`%`, 1)", "format(`abc%`)", "format(`%5`, 1)", "format(`%z`, 1)", "format(`%lld`, 1)",
  "format(`%123d`, 1)", "format(`%12d|`, 1)", "format(`%.123f`, 1)", "format(`%.12f`, 1)", "format(`%--------------------5d`, 1)",
  "format(`%-------------------5d|`, 1)", "format(`a\\0%d`, 1)", "format(`%s|`, `a\\0b`)", "format(``)", "format()",
  "format(5)", "format(`%d`, 1, 2)", "format(`%d`, true)", "format(`%x`, false)", "format(`%c`, true)", "format(`%f`, true)",
  "format(`%s`, true)", "format(`%d|%5.1f|%s`, 2.9, 3, `x`)",
]);
// strip, lstrip, rstrip take white space off; lstrip's result ends at a zero byte.
run([
  "strip(`  a b \\t\\n`)", "lstrip(`  a b  `)", "rstrip(`  a b  `)", "strip(``)", "strip(`   `)", "lstrip(`   `)",
  "strip(`\\x81\\x40`)", "lstrip(` a\\0b `)", "rstrip(` a\\0b `)", "strip(` a\\0b `)", "strip(5)",
  "strip()", "strip(`a`, `b`)",
]);
// split: every separator character cuts, no piece is empty; the text ends at a zero byte.
run([
  "split(`1.2-3;4/5`, `.-/;`)", "split(`a,,b,`, `,`)", "split(`,,`, `,`)", "split(``, `,`)", "split(`abc`, `x`)",
  "split(`abc`, ``)", "split(`a b\\0c d`, ` `)", "split(`a\\0b`, `\\0`)", "split(`abc`)", "split(5, `,`)",
  "split(`a`, 5)",
]);
// regexp
run([
  "regexp(`[a-z]+`).search(`123 Test;`)", "regexp(`[a-z]+`).search(`123 Test;`, 5)", "regexp(`x`).search(`abc`)",
  "regexp(`b`).search(`abc`, 3)", "regexp(`b`).search(`abc`, 4)", "regexp(`b`).search(`abc`, -1)",
  "regexp(`^b`).search(`abc`, 1)", "regexp(`a`).search(`abc`, `1`)",
  "regexp(`(\\\\d+) ([a-zA-Z]+)(\\\\p)`).capture(`stuff 123 Test;`)", "regexp(`(a)(x)?(b*)c`).capture(`zzacd`)",
  "regexp(`(a)|(b)`).capture(`b`)", "regexp(`x`).capture(`abc`)", "regexp(`(b)`).capture(`abcb`, 2)",
  "regexp(`^\\\\s*(\\\\w+)\\\\s*=\\\\s*(\\\\w+)\\\\s*$`).capture(`  key = value `)",
  "regexp(`a+`).match(`aaa`)", "regexp(`a+`).match(`aab`)", "regexp(`a*`).match(``)", "regexp(`a`).match()",
  "regexp(`(a)(b)`).subexpcount()", "regexp(`a`).subexpcount()", "typeof regexp(`a`)", "regexp(5)", "regexp()",
]);
