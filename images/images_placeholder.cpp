// Keeps the library non-empty until its first unit lands.
namespace images_placeholder { int unused = 0; }
