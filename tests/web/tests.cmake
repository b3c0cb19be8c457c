# The browser build's tests, included by tests/CMakeLists.txt when building with emscripten: the
# page played in headless Chromium, the scenario scripts through the headless game under node.
set(SPLITRACE_WEB_NODE_MODULES "" CACHE PATH "node_modules holding playwright-core (scripts/web installs it)")
set(web_tests_dir ${CMAKE_CURRENT_LIST_DIR})

# The page in a real browser: each test on its own phone, all in one browser, in turn; Chromium's
# software renderer is busy enough with one page at a time.
foreach(test boot one_player_race two_player_race turn_the_phone coins_survive_reload)
  add_test(NAME web.browser.${test}
           COMMAND node ${web_tests_dir}/browser_tests.mjs ${SPLITRACE_PAGE_DIR} ${CMAKE_BINARY_DIR}/screenshots ${test})
  set_tests_properties(web.browser.${test} PROPERTIES RESOURCE_LOCK chromium TIMEOUT 300
                       ENVIRONMENT "SPLITRACE_NODE_MODULES=${SPLITRACE_WEB_NODE_MODULES}")
endforeach()
