// sanitizer_options.cpp: the defaults of the sanitized builds.
//
// Every AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer report
// aborts the program, so a test that expects exit status 1 or 3 cannot pass
// over a report: the tests see it as a status of 128 or more.
extern "C" const char* __asan_default_options();
extern "C" const char* __ubsan_default_options();

extern "C" const char* __asan_default_options() {
    return "abort_on_error=1:detect_leaks=1:check_initialization_order=1";
}

extern "C" const char* __ubsan_default_options() {
    return "abort_on_error=1:halt_on_error=1:print_stacktrace=1";
}
