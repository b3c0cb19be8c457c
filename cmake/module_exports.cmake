# Writes the dynamic list the game exports to its window module: every symbol of the game's own
# (namespace splitrace) that the module leaves for the executable to define, and the objects both
# may define (static locals of inline functions, type information), so the two share one copy.
# Nothing else: a long export table costs every headless start its pages.
#   cmake -DNM=nm -DMODULE=splitrace-window.so -DOUT=window_module.exports -P module_exports.cmake
execute_process(COMMAND "${NM}" -D -P "${MODULE}" OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${table}")
set(names)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ @]*9splitrace[^ @]*)(@[^ ]*)? ([UVu]) ")
    list(APPEND names "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "{\n")
foreach(name IN LISTS names)
  string(APPEND text "  ${name};\n")
endforeach()
string(APPEND text "};\n")
# Rewritten only when it changes, so a rebuilt module relinks the game only when it needs to.
file(WRITE "${OUT}.new" "${text}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
