# Installs the build into PREFIX, then starts the installed game from there: it must find the
# assets installed beside it (not the source tree's) and run, and open its window through the
# module installed as MODULE (relative to PREFIX).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}" RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
foreach(file bin/splitrace "${MODULE}" share/splitrace/assets/cars.json share/splitrace/assets/tracks/track1.json
             share/applications/splitrace.desktop share/icons/hicolor/scalable/apps/splitrace.svg)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# A script that reaches a race reads the installed track files.
file(WRITE "${PREFIX}/race.json" "{\"steps\": [{\"until\": {\"scene\": 1}, \"timeout\": 5}, {\"scene\": \"Track3P1\"}, {\"frames\": 2}, {\"expect\": {\"scene\": \"Track3P1\"}}]}")
execute_process(COMMAND "${PREFIX}/bin/splitrace" --headless --data-dir "${PREFIX}/data" --fresh --script "${PREFIX}/race.json"
                WORKING_DIRECTORY "${PREFIX}" RESULT_VARIABLE ran OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the installed game failed (${ran}):\n${out}\n${err}")
endif()
# Without its installed track file the race cannot open: the installed files are the ones read.
file(REMOVE "${PREFIX}/share/splitrace/assets/tracks/track3.json")
execute_process(COMMAND "${PREFIX}/bin/splitrace" --headless --data-dir "${PREFIX}/data" --fresh --script "${PREFIX}/race.json"
                WORKING_DIRECTORY "${PREFIX}" RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
if(missing EQUAL 0)
  message(FATAL_ERROR "the installed game read track files from somewhere else than its own assets")
endif()
# Pointed elsewhere with --assets, a folder without tracks is refused in one line.
file(MAKE_DIRECTORY "${PREFIX}/empty")
execute_process(COMMAND "${PREFIX}/bin/splitrace" --headless --data-dir "${PREFIX}/data" --assets "${PREFIX}/empty" --frames 1
                RESULT_VARIABLE refused ERROR_VARIABLE why OUTPUT_QUIET)
if(NOT refused EQUAL 1 OR NOT why MATCHES "no game assets in")
  message(FATAL_ERROR "an empty --assets folder was not refused (${refused}): ${why}")
endif()

# The window, off screen, through the installed module; the sanitized build keeps its checks but
# not leak detection, as Mesa's driver leaves its heap behind.
set(window_env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0:abort_on_error=1)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${window_env} "${PREFIX}/bin/splitrace" --data-dir "${PREFIX}/data" --frames 3 --no-vsync
                RESULT_VARIABLE windowed ERROR_VARIABLE why OUTPUT_QUIET)
if(NOT windowed EQUAL 0 OR NOT why MATCHES "ms a frame \\(median\\)")
  message(FATAL_ERROR "the installed game did not open its window (${windowed}): ${why}")
endif()
# Without the module a window cannot open: one line saying so and status 1, while headless runs
# as before, since they never load it.
file(REMOVE "${PREFIX}/${MODULE}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${window_env} "${PREFIX}/bin/splitrace" --data-dir "${PREFIX}/data" --frames 3
                RESULT_VARIABLE windowless ERROR_VARIABLE why OUTPUT_QUIET)
if(NOT windowless EQUAL 1 OR NOT why MATCHES "^splitrace: the window layer splitrace-window.so is not installed in [^\n]*; reinstall the game, or pass --headless\n$")
  message(FATAL_ERROR "a missing window module was not one line and status 1 (${windowless}): ${why}")
endif()
execute_process(COMMAND "${PREFIX}/bin/splitrace" --headless --data-dir "${PREFIX}/data" --frames 3
                RESULT_VARIABLE headless ERROR_VARIABLE why OUTPUT_QUIET)
if(NOT headless EQUAL 0)
  message(FATAL_ERROR "without the window module a headless run failed (${headless}): ${why}")
endif()
# A file that is not a module is refused in one line too, naming it.
file(WRITE "${PREFIX}/${MODULE}" "not a shared object")
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${window_env} "${PREFIX}/bin/splitrace" --data-dir "${PREFIX}/data" --frames 3
                RESULT_VARIABLE broken ERROR_VARIABLE why OUTPUT_QUIET)
if(NOT broken EQUAL 1 OR NOT why MATCHES "^splitrace: cannot load the window layer: [^\n]*splitrace-window.so[^\n]*; reinstall the game, or pass --headless\n$")
  message(FATAL_ERROR "a damaged window module was not one line and status 1 (${broken}): ${why}")
endif()
