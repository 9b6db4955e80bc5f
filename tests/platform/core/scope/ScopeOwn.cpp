// The library's own dependency: the same name as the test program's, another answer.
extern "C" __attribute__((visibility("default"))) const char* QuilloraScopeProbe() { return "own"; }
