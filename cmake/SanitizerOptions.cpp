// The runtime options that every program of the sanitizer build starts with; the environment's
// (ASAN_OPTIONS) are read after them and may set them again.
//
// intercept_tls_get_addr=0: the runtime's handling of dynamic thread-local storage (up to GCC 13)
// takes a block that lies 16 bytes past the start of a page for one of glibc 2.19's, whose address
// and size stood in the two words before it, and reads a range from them. Since glibc 2.25 the
// block comes from malloc and those words are whatever lay there: the leak check at exit then
// faults on the range ("Tracer caught signal 11") and ends the process (status 134 with
// abort_on_error), by chance, as the block's place decides it. Any other such block it records
// with no size, so with the handling off the leak check scans what it scanned before.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
