// Keeps the library non-empty until its first unit lands.
namespace shell_placeholder { int unused = 0; }
