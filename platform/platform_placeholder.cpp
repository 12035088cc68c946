// Keeps the library non-empty until its first unit lands.
namespace platform_placeholder { int unused = 0; }
