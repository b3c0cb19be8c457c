# The browser build's page: the game compiled to splitrace.js and splitrace.wasm, its assets and
# font packed into splitrace.data, and beside them the page of web/ (shell, glue, manifest, icon,
# service worker). Everything lands in page/ of the build folder, which any static host can serve.
set(SPLITRACE_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
set_target_properties(splitrace PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SPLITRACE_PAGE_DIR} SUFFIX .js)
set(page_link_options
    # The browser owns the loop; memory grows with the scene; WebGL 2 is OpenGL ES 3.0.
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sENVIRONMENT=web -sEXIT_RUNTIME=0 -lidbfs.js
    "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS','ccall','UTF8ToString']"
    "SHELL:-sEXPORTED_FUNCTIONS=['_main','_splitrace_page_state','_splitrace_page_object']"
    # SDL 2.26 resumes the AudioContext at the first touch through these library functions.
    "SHELL:-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/page-library-functions.json"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${SPLITRACE_PAGE_FONT}@/font.ttf")
# Given in a file: a "$" on the command line would go through make and the shell.
file(WRITE ${CMAKE_BINARY_DIR}/page-library-functions.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(splitrace PRIVATE ${page_link_options})
set_property(TARGET splitrace APPEND PROPERTY LINK_DEPENDS ${SPLITRACE_PAGE_FONT})

file(GLOB page_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
set_property(TARGET splitrace APPEND PROPERTY LINK_DEPENDS ${asset_files})
set(page_stamp ${CMAKE_BINARY_DIR}/page.stamp)
add_custom_command(OUTPUT ${page_stamp}
                   COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/web -DPAGE=${SPLITRACE_PAGE_DIR}
                           -P ${CMAKE_CURRENT_LIST_DIR}/web_page_files.cmake
                   COMMAND ${CMAKE_COMMAND} -E touch ${page_stamp}
                   DEPENDS splitrace ${page_sources} ${CMAKE_CURRENT_LIST_DIR}/web_page_files.cmake
                   COMMENT "Putting the page together")
add_custom_target(splitrace_page ALL DEPENDS ${page_stamp})
