/*
 * Reports a broken contract on standard error, flushed first because abort need not flush streams,
 * then aborts.
 */
#include "platform/check.h"

#include <cstdio>
#include <cstdlib>

namespace splitrace::platform {

void check_failed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "check failed at %s:%d: %s (%s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace splitrace::platform
