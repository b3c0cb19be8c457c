# The browser build's libraries, under the names the desktop build finds them by, so the rest of the
# project is the same for both. SDL2 comes built and installed into SPLITRACE_WEB_DEPS/sdl2;
# Bullet and SQLite (as on the desktop) and Dear ImGui are compiled here from Debian's sources
# (scripts/sources fetches them), so they build once and stay built. GLM, nlohmann-json and stb are the host's headers, each reached through a folder of its
# own so that no other host header is seen by emscripten.
set(SPLITRACE_WEB_DEPS "" CACHE PATH "Where scripts/web keeps the browser build's dependencies")
set(SPLITRACE_IMGUI_SOURCE "" CACHE PATH "Dear ImGui's unpacked Debian source (scripts/sources imgui prints it)")
# SDL2 may still be building into it: scripts/web configures the game meanwhile.
if(NOT IS_DIRECTORY "${SPLITRACE_WEB_DEPS}" OR NOT EXISTS "${SPLITRACE_IMGUI_SOURCE}/imgui.cpp")
  message(FATAL_ERROR "the browser build's dependencies are not there: build it with scripts/web")
endif()

# emcc's JS optimiser loads Debian's acorn, which a node that is not Debian's own does not look for.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# The game throws and catches; emscripten aborts at the first throw unless told otherwise.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# What its libc++ 13 lacks of C++20 and C++17, by the standard names.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web/compat)
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

# No threads in a single-threaded page; the target exists so the link lists stay as they are.
add_library(Threads::Threads INTERFACE IMPORTED)

# Header-only libraries of the host, seen through links to their own folders.
set(web_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${web_headers})
foreach(dir glm nlohmann stb)
  if(NOT EXISTS ${web_headers}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${web_headers}/${dir} SYMBOLIC)
  endif()
endforeach()
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${web_headers})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${web_headers})
# stb_image_write and stb_truetype are compiled in here: on the desktop Debian's libstb holds them.
add_library(splitrace_stb STATIC ${CMAKE_CURRENT_LIST_DIR}/web/stb.c)
target_include_directories(splitrace_stb SYSTEM PUBLIC /usr/include/stb)
add_library(PkgConfig::stb ALIAS splitrace_stb)

include(${CMAKE_CURRENT_LIST_DIR}/bullet.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/sqlite.cmake)

# SDL2, static, as scripts/web installed it.
set(sdl_prefix ${SPLITRACE_WEB_DEPS}/sdl2)
# Made now: scripts/web configures the game while SDL2 is still building.
file(MAKE_DIRECTORY ${sdl_prefix}/include/SDL2)
add_library(SDL2::SDL2 STATIC IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION ${sdl_prefix}/lib/libSDL2.a
                      INTERFACE_INCLUDE_DIRECTORIES ${sdl_prefix}/include/SDL2)

# OpenGL ES 3.0 is WebGL 2: emscripten's own headers, under the name the desktop loads it by.
add_library(PkgConfig::epoxy INTERFACE IMPORTED)
target_include_directories(PkgConfig::epoxy INTERFACE ${CMAKE_CURRENT_LIST_DIR}/web/include)

# Dear ImGui with its SDL2 and OpenGL ES 3 back ends.
set(imgui_src ${SPLITRACE_IMGUI_SOURCE})
add_library(splitrace_imgui STATIC ${imgui_src}/imgui.cpp ${imgui_src}/imgui_draw.cpp ${imgui_src}/imgui_tables.cpp
                                   ${imgui_src}/imgui_widgets.cpp ${imgui_src}/backends/imgui_impl_sdl.cpp
                                   ${imgui_src}/backends/imgui_impl_opengl3.cpp)
target_include_directories(splitrace_imgui SYSTEM PUBLIC ${imgui_src})
target_compile_definitions(splitrace_imgui PUBLIC IMGUI_IMPL_OPENGL_ES3)
target_link_libraries(splitrace_imgui PUBLIC SDL2::SDL2)
target_compile_options(splitrace_imgui PRIVATE -w)
add_library(PkgConfig::imgui ALIAS splitrace_imgui)

# GoogleTest from Debian's source folder, for the unit tests under node.
if(EXISTS /usr/src/googletest/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  target_compile_options(gtest PRIVATE -w)
endif()
