// Keeps the library non-empty until its first unit lands.
namespace runtime_placeholder { int unused = 0; }
