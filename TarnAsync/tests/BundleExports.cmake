# Checks that the bundle's executable exports exactly the names in EXPECTED (a ;-list of demangled names): its
# factory and the COM support functions, nothing of the library behind them. The linker's own section markers,
# which some links add, are not the bundle's, nor are the standard library's inline variables (such as
# std::piecewise_construct), which an unoptimised build emits as unique symbols that every library exports.
cmake_policy(SET CMP0007 NEW)
execute_process(COMMAND "${NM}" -D --defined-only -C -j "${BUNDLE}"
                OUTPUT_VARIABLE listed RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${BUNDLE}: ${errors}")
endif()
string(REPLACE "\n" ";" exported "${listed}")
list(REMOVE_ITEM exported "" __bss_start _edata _end _init _fini)
list(FILTER exported EXCLUDE REGEX "^std::")
list(SORT exported)
set(expected ${EXPECTED})
list(SORT expected)
if(NOT exported STREQUAL expected)
  string(REPLACE ";" "\n  " shown "${exported}")
  string(REPLACE ";" "\n  " wanted "${expected}")
  message(FATAL_ERROR "${BUNDLE} exports:\n  ${shown}\nexpected exactly:\n  ${wanted}")
endif()
