// The sanitizers' options for the host test program, built into it so that
// every way of running it (CTest, by hand, a debugger) gets the same ones.
// Options given in the environment (ASAN_OPTIONS, ...) still override them.
// In a build without sanitizers these functions are never called.
//
// Under the sanitizers an allocation the heap refuses must come back as null
// (the library's documented result), not abort the test. Leaks are reported,
// except what lsan.supp lists (records kept until process exit).

extern "C" {

const char* __asan_default_options() {
    return "allocator_may_return_null=1:detect_leaks=1:abort_on_error=1";
}

const char* __lsan_default_options() {
    return "suppressions=" YOXI_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

const char* __tsan_default_options() { return "allocator_may_return_null=1:halt_on_error=1"; }

}  // extern "C"
