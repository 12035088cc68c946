// Kept on purpose where the original 32-bit Windows platform of 3.0 gives other results than the
// Linux build of 3.0.4 we compare with; each line names what that build gives.
function conv(f) { try { return f(); } catch (e) { return "error: " + e; } }
// tointeger() reads through a C long, 32 bits there and clamped (64 bits on Linux, then cut)
foreach (s in ["2147483648", "-2147483649", "99999999999"]) print(s + " -> " + conv(@() s.tointeger()) + "\n");
// the C library's strcmp gives -1, 0 or 1 there (on Linux the difference of the bytes: -98)
print(("a" <=> "abc") + " " + ("b" <=> "a") + " " + ("abc" <=> "abd") + "\n");
// null prints as a null pointer does there (on Linux "(null : 0x(nil))")
print("value: " + null + "\n");
