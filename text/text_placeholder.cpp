// Keeps the library non-empty until its first unit lands.
namespace text_placeholder { int unused = 0; }
