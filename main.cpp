// The engine executable: everything lives in the subsystem libraries.
#include "app/app.h"

int main(int argc, char** argv) { return engineMain(argc, argv); }
