// Keeps the library non-empty until its first unit lands.
namespace graphics_placeholder { int unused = 0; }
