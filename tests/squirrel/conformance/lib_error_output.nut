// error() writes its value to the error output as print() does to the standard output; the
// script then fails so that the error output is checked.
print("out 1\n");
error("err 1\n");
error(5);
error(2.5);
error(true);
error("\n");
print(5);
print(2.5);
print(false);
print("\n");
error("last\n");
throw "end";
