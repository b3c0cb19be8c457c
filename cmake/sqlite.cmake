# SQLite compiled with the game from the amalgamation made of Debian's source (scripts/sources
# sqlite3 makes it), for its size: the settings store reads and writes a few dozen keys, so it is
# built small, each function in a section of its own, and a link keeps only what the store calls.
# A race keeps about half a MiB less of the binary resident than with Debian's static library.
set(SPLITRACE_SQLITE_SOURCE "" CACHE PATH "SQLite's amalgamation, sqlite3.c and sqlite3.h (scripts/sources sqlite3 prints it)")
if(NOT EXISTS ${SPLITRACE_SQLITE_SOURCE}/sqlite3.c)
  message(FATAL_ERROR "SPLITRACE_SQLITE_SOURCE does not hold SQLite's amalgamation: make it with scripts/sources sqlite3")
endif()
enable_language(C)
add_library(splitrace_sqlite STATIC ${SPLITRACE_SQLITE_SOURCE}/sqlite3.c)
target_include_directories(splitrace_sqlite SYSTEM PUBLIC ${SPLITRACE_SQLITE_SOURCE})
target_compile_definitions(splitrace_sqlite PRIVATE SQLITE_OMIT_LOAD_EXTENSION SQLITE_DEFAULT_MEMSTATUS=0)
target_compile_options(splitrace_sqlite PRIVATE -Os -ffunction-sections -fdata-sections -w)
if(EMSCRIPTEN)
  target_compile_definitions(splitrace_sqlite PRIVATE SQLITE_THREADSAFE=0)  # a page has one thread
else()
  target_link_libraries(splitrace_sqlite INTERFACE m Threads::Threads)
endif()
