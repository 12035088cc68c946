// The engine executable: everything lives in the subsystem libraries.
int engineMain(int argc, char** argv);

int main(int argc, char** argv) { return engineMain(argc, argv); }
