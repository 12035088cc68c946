// Keeps the library non-empty until its first unit lands.
namespace persist_placeholder { int unused = 0; }
