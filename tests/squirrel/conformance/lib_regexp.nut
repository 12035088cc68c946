// regexp: what compiles and the compile errors, how the matcher walks (a repetition stops as
// soon as what follows could match, an alternation keeps its first match, nothing backtracks),
// captures, classes, word boundaries and start indexes.
dofile("lib_cases.inc");

// Compiles p; its capture count or the error.
function rc(p) { return regexp(p).subexpcount(); }
// match, search and capture of p over s.
function rx(p, s, start = 0) {
  local r = regexp(p);
  return [r.match(s), r.search(s, start), r.capture(s, start)];
}

// A quantifier with nothing before it is a literal; a second quantifier after one is refused
// unless it is '?' or '{' (then a literal too).
run([
  @"rc(`*a`)", @"rx(`*a`, `*a`)", @"rx(`*a`, `b*a`)", @"rx(`*a`, `a`)", @"rx(`**a`, `**aa`)", @"rx(`+a`, `+a`)",
  @"rx(`?a`, `?a`)", @"rx(`{2}a`, `{2}a`)", @"rx(`^*a`, `*a`)", @"rx(`(*a)`, `b*a`)", @"rx(`a|*b`, `*b`)",
  @"rc(`a**`)", @"rc(`a*+`)", @"rc(`a+*`)", @"rc(`a?*`)", @"rc(`a{2}*`)", @"rx(`a??`, `a?`)", @"rx(`a*{2}`, `aa{2}`)",
  @"rx(`a{2}{3}`, `aa{3}`)", @"rx(`)`, `)`)", @"rc(`a)`)", @"rx(`|`, `|`)", @"rx(`|a`, `|a`)", @"rx(`a||b`, `|b`)",
  @"rc(`a|`)", @"rc(`^`)", @"rx(`^^`, `^x`)", @"rx(`a^`, `a^`)", @"rx(`$a`, `a`)", @"rx(`$`, ``)",
]);
// Counted repetitions and their errors.
run([
  @"rc(`a{`)", @"rc(`a{}`)", @"rc(`a{,3}`)", @"rc(`a{x}`)", @"rc(`a{ 2}`)", @"rc(`a{-1}`)", @"rc(`a{2x}`)", @"rc(`a{2 }`)",
  @"rc(`a{2`)", @"rc(`a{2,`)", @"rc(`a{2,x}`)", @"rc(`a{2, 3}`)", @"rc(`a{1234567890}`)", @"rc(`a{1,1234567890}`)",
  @"rx(`a{3,2}`, `aaa`)", @"rx(`a{0}`, `a`)", @"rx(`a{00002}`, `aa`)", @"rx(`a{2,0003}`, `aaaa`)", @"rx(`a{65536}`, `a`)",
  @"rx(`a{65537}`, `aa`)", @"rx(`a{1,65536}`, `aa`)", @"rx(`a{70000}`, `aaa`)", @"rx(`a{1,70000}`, `aaa`)",
  @"rx(`a{65535}`, `a`)", @"rx(`a{2,}`, `aaaa`)", @"rx(`a{1,2}`, `aaa`)",
]);
// Groups, brackets and escapes that are refused or read in their own way.
run([
  @"rc(`(`)", @"rc(`(a`)", @"rc(`((a)`)", @"rc(`()`)", @"rc(`(?`)", @"rc(`(?a)`)", @"rc(`(?:`)", @"rc(`(?:)`)", @"rc(`(a|)`)",
  @"rx(`(|a)`, `|a`)", @"rx(`(?:a)(b)`, `ab`)", @"rx(`a(?:b|c)d`, `acd`)", @"rx(`(^a)`, `ba`)", @"rx(`a(^b)`, `ab`)",
  @"rc(`[`)", @"rc(`[a`)", @"rc(`[]`)", @"rc(`[^]`)", @"rc(`[]a]`)", @"rc(`[a-]`)", @"rc(`[z-a]`)", @"rc(`[a-\\d]`)",
  @"rc(`[\\d-z]`)", @"rc(`[\\w-]`)", @"rc(`[--]`)", @"rc(`[a--]`)", @"rc(`[\\`)", @"rc(`[a\\]`)", @"rc(`a\tb`)",
  @"rc(`\x01`)", @"rc(`[a-\x01]`)",
]);
// Bracket members: a '-' first or after a range is a member; a range's upper end is the
// character its escape stands for ("\\d" the letter d), checked against the start as the
// backslash, and a range whose end lies below its start takes nothing.
run([
  @"rx(`[-a]`, `-`)", @"rx(`[-]`, `-`)", @"rx(`[a-c-e]`, `-e`)", @"rx(`[a-c-e]`, `d`)", @"rx(`[--a]`, `0`)",
  @"rx(`[!--]`, `,`)", @"rx(`[a\\-z]`, `-`)", @"rx(`[a\\-z]`, `b`)", @"rx(`[A-\\z]`, `[z`)", @"rx(`[\\n-a]`, `A`)",
  @"rx(`[A-\\z]+`, `az\\`)", @"rx(`[\\t-\\r]+`, `r\t\n\v\f\r `)", @"rx(`[ -\\~]+`, `\thello~`)",
  @"rx(`[!-\\/]+`, `A!/`)", @"rx(`[A-\\d]+`, `ad\\e`)", @"rx(`[!-\\n]`, `!n\n\\`)", @"rc(`[a-\\t]`)",
  @"rc(`[\\t-\\]`)",
  @"rx(`[\\d]`, `5`)", @"rx(`[a\\d]`, `5a`)", @"rx(`[a-c\\d]`, `b5`)", @"rx(`[^\\d]`, `5a`)", @"rx(`[\\b]`, `b`)",
  @"rx(`[\\B]`, `B`)", @"rx(`[\\t]`, `\tt`)", @"rx(`[\\\\]`, `\\\\`)", @"rx(`[\\]]`, `]`)", @"rx(`[\\^a]`, `^`)",
  @"rx(`[a^]`, `^`)", @"rx(`[.]`, `a.`)", @"rx(`[$(|*+?{}]`, `{`)", @"rx(`[a]]`, `a]`)", @"rx(`[^-]`, `-a`)",
  @"rx(`[ ]`, `a b`)",
]);
// Escapes and the predefined classes; any other escaped character stands for itself.
run([
  @"rx(`\\n\\t\\r\\f\\v`, `\n\t\r\f\v`)", @"rx(`\\q\\L\\U\\z\\e\\0`, `qLUze0`)", @"rx(`\\x41`, `Ax41`)",
  @"rx(`\\*\\(\\-\\|`, `*(-|`)", @"rx(`a\\|b`, `a|b`)", @"rx(`\\.`, `a.`)", @"rx(`\\\\`, `\\\\`)",
  @"rx(`\\a+`, `1ab2`)", @"rx(`\\A+`, `ab12`)", @"rx(`\\w+`, `-a_1-`)", @"rx(`\\W+`, `a-!b`)", @"rx(`\\s+`, `a \t\vb`)",
  @"rx(`\\S+`, `  ab `)", @"rx(`\\d+`, `ab12`)", @"rx(`\\D+`, `12ab`)", @"rx(`\\x+`, `gfF0g`)", @"rx(`\\X+`, `fgh`)",
  @"rx(`\\c+`, `a\x01\x7f`)", @"rx(`\\C+`, `\x01ab`)", @"rx(`\\p+`, `a.,;b`)", @"rx(`\\P+`, `.ab`)",
  @"rx(`\\l+`, `ABcdE`)", @"rx(`\\u+`, `abCDe`)",
]);
// A repetition takes items until what follows it could match; an alternation commits to its
// first matching branch; nothing is tried again.
run([
  @"rx(`a*a`, `aaa`)", @"rx(`a*ab`, `aaab`)", @"rx(`.*b`, `abab`)", @"rx(`a.*c`, `abcbc`)", @"rx(`a{2,}a`, `aaaa`)",
  @"rx(`a{2,}a`, `aa`)", @"rx(`a{2,3}a`, `aaa`)", @"rx(`a+a`, `aa`)", @"rx(`a?a`, `a`)", @"rx(`a?ab`, `ab`)",
  @"rx(`a*a{2}`, `aaaa`)", @"rx(`a*a*`, `aaa`)", @"rx(`a*a?b`, `aab`)", @"rx(`[ab]*b`, `abab`)", @"rx(`\\w*d`, `abcd`)",
  @"rx(`(a|ab)c`, `abc`)", @"rx(`(ab|a)*b`, `abab`)", @"rx(`(a|b)*c`, `ababc`)", @"rx(`a|b|c`, `c`)",
  @"rx(`x*`, ``)", @"rx(`x*`, `y`)", @"rx(`a*b*c`, `aabbc`)", @"rx(`\\d+\\.\\d+`, `x3.14y`)", @"rx(`(a*)a`, `aa`)",
  @"rx(`(a+)(b+)`, `aabb`)", @"rx(`([a-c]+)d`, `abcd`)",
]);
// Captures: a group records only when the capture counter has reached its number, so inside a
// repetition it keeps its first round, and a group the matcher looked at ahead and gave up on
// stays empty.
run([
  @"rx(`(a)*`, `aaa`)", @"rx(`(a|bb)*`, `abba`)", @"rx(`((a|bb))*`, `abba`)", @"rx(`((a)b)*`, `ababab`)",
  @"rx(`((a)|b)*`, `aab`)", @"rx(`(a)*(b)`, `aab`)", @"rx(`(a)*(b)`, `b`)", @"rx(`(a)+(b)(c)(d)`, `aabcd`)",
  @"rx(`a+(b)(c)`, `aabc`)", @"rx(`(a)+b(c)`, `aabc`)", @"rx(`(a)*(x)*(y)`, `aaxxy`)", @"rx(`((a)*(x))`, `aax`)",
  @"rx(`(a)(b)*`, `abbb`)", @"rx(`(a){2}(b)`, `aab`)", @"rx(`(a*)*`, `aaa`)", @"rx(`(a)?`, `a`)", @"rx(`x(a*)b`, `xb`)",
  @"rx(`(a)|b`, `b`)", @"rx(`(q)|(a)`, `q`)", @"rx(`c|(a)b`, `ac`)",
  @"rx(`^\\s*(\\w+)\\s*=\\s*(\\w+)\\s*$`, `  key = value `)", @"rx(`(\\w+)\\s*=\\s*(\\w+)`, `key = value`)",
  @"rx(`(\\d+) ([a-zA-Z]+)(\\p)`, `stuff 123 Test;`)",
]);
// A word boundary is judged by white space alone: the byte at the position against the next.
run([
  @"rx(`\\bx`, `a x`)", @"rx(`x\\b`, `xa x`)", @"rx(`\\Bx`, `ax`)", @"rx(`\\bab\\b`, `ab`)", @"rx(`a\\bb`, `ab`)",
  @"rx(`\\b`, `ab`)", @"rx(`a\\b`, `a`)", @"rx(`\\b `, `a b`)", @"rx(`\\B `, ` b`)", @"rx(`\\b*`, `a`)",
]);
// Anchors and start indexes: '^' is the start index; a search tries no place at the text's
// end, so an empty text finds nothing; a start outside the text finds nothing.
run([
  @"rx(`^a`, `ba`)", @"rx(`a$`, `ba`)", @"rx(`$`, `ab`)", @"rx(`^$`, ``)", @"rx(`a*`, ``)", @"rx(`^b`, `abc`, 1)",
  @"rx(`b`, `abc`, 2)", @"rx(`c*`, `abc`, 3)", @"rx(`b`, `abc`, 4)", @"rx(`b`, `abc`, -1)", @"rx(`b`, `abc`, 1.5)",
  @"rx(`c`, `ab\0c`)", @"rx(`ab`, `ab\0c`)",
]);
// Any number of alternatives, and groups nested hundreds deep.
function alts(n) { local p = "w0"; for (local i = 1; i < n; i++) p += "|w" + i; return p; }
function nest(n, open, body) { local p = body; for (local i = 0; i < n; i++) p = open + p + ")"; return p; }
run([
  @"regexp(alts(300)).search(`xx w299 `)", @"regexp(alts(1000) + `|z`).capture(`xx z`)",
  @"regexp(nest(300, `(`, `a`)).capture(`xa`).len()", @"regexp(nest(1000, `(?:`, `a`)).search(`xa`)",
  @"regexp(nest(500, `(b|`, `a`)).search(`xa`)",
]);
// A text may be searched again: a group the new match does not reach keeps what it had.
R <- regexp("c|(a)b");
run([@"R.capture(`abxc`)", @"R.capture(`abxc`, 2)", @"R.capture(`zzc`)"]);
// Arguments, counts and 'this'.
class Sub extends regexp { constructor() { base.constructor("x+"); } }
run([
  @"regexp(`b`).search(`abc`, `1`)", @"regexp(`b`).search()", @"regexp(`b`).search(`a`, 1, 2)", @"regexp(`b`).match(1)",
  @"regexp(`b`).capture(null)", @"regexp()", @"regexp(1)", @"regexp(`a`, `b`)", @"regexp.search.call({}, `abc`)",
  @"typeof regexp(`a`)", @"regexp(`a`) instanceof regexp", @"Sub().search(`axx`)", @"regexp(`(a)(b)`).subexpcount()",
  @"regexp.constructor(`a`)",
]);
