// Contracts that run: SPLITRACE_CHECK(condition, "what the caller did wrong") stops the program with
// that sentence, the condition and where it sits when the condition is false. For the invariants
// whose break would otherwise corrupt state silently (an object made its own descendant, a parent
// from another scene): better the test, sanitizer or fuzz run stops at the break than a later frame
// misbehaves far from it. Any thread.
//
// Checks are on in every build but a release one: the game and the tests (RelWithDebInfo), the
// sanitizer and the fuzz builds. In a release build (CMAKE_BUILD_TYPE Release or MinSizeRel, as the
// benchmarks use, or -DSPLITRACE_CHECKS=OFF) a check compiles to nothing: its condition is not
// evaluated, so it must have no effect the program needs.
#pragma once

namespace splitrace::platform {

// Writes the one-line report to standard error and aborts.
[[noreturn]] void check_failed(const char* condition, const char* message, const char* file, int line);

}  // namespace splitrace::platform

#if SPLITRACE_CHECKS
#define SPLITRACE_CHECK(condition, message)                                                                  \
    ((condition) ? static_cast<void>(0)                                                                      \
                 : ::splitrace::platform::check_failed(#condition, message, __FILE__, __LINE__))
#else
// Still compiled, never run: a check cannot rot into code that no longer builds.
#define SPLITRACE_CHECK(condition, message) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif
