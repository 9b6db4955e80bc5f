// Opened at run time by the test: says whose definition its reference reached.
extern "C" const char* QuilloraScopeProbe();
extern "C" __attribute__((visibility("default"))) const char* QuilloraScopeAnswer() { return QuilloraScopeProbe(); }
