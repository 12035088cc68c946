// Keeps the library non-empty until its first unit lands.
namespace sound_placeholder { int unused = 0; }
