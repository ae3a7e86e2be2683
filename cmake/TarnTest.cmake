# tarn_test_program(<target>)
# Makes <target> a test program (a GoogleTest program or a fuzz target's corpus program): its compile flags, and for a
# GoogleTest program the precompiled header the test programs share (cmake/TarnTestHeaders.cmake).
function(tarn_test_program target)
  tarn_test_program_flags(${target})
  tarn_test_headers(${target})
endfunction()

# tarn_test_program_flags(<target>)
# Test programs are most of a build's compile time, nearly all of it spent in GoogleTest's and Qt's headers and in
# optimising code that runs once, so an optimised build compiles them with -Og -g1: gcc's flow warnings (a value used
# uninitialised) still judge them, and a failing test still has line numbers in its backtrace. The code they test
# keeps the build's own flags in its libraries, plug-ins and programs, and the benchmarks keep them too. A Debug build
# is left as it is.
function(tarn_test_program_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og -g1>)
endfunction()

# tarn_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [LOCKS <resources...>])
# One GoogleTest executable per call, registered with ctest test by test; LABELS go on every test it registers, and
# LOCKS name what its tests may not share with another test at the same time (ctest's RESOURCE_LOCK).
# A parameterised case is registered under the name its suite's name generator gives it, never with its value
# printed into the name: a printed value can hold addresses and raw bytes that change from build to build.
function(tarn_add_test)
  if(NOT TARN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS;LOCKS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  tarn_test_program(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  include(GoogleTest)
  set(labels)
  if(T_LABELS)
    set(labels LABELS "${T_LABELS}")
  endif()
  set(locks)
  if(T_LOCKS)
    set(locks RESOURCE_LOCK "${T_LOCKS}")
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "TARN_SYSTEM_ROOT=${TARN_STAGE_DIR}" ${labels} ${locks})
endfunction()

# tarn_add_gui_test(NAME <name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# A test of code with windows: Qt draws offscreen, so no display is needed and every machine gets the same pixels
# (with the one font the project fixes, DejaVu Sans). LABELS go on every test it registers.
function(tarn_add_gui_test)
  if(NOT TARN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  tarn_test_program(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  include(GoogleTest)
  set(labels)
  if(T_LABELS)
    set(labels LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "TARN_SYSTEM_ROOT=${TARN_STAGE_DIR}"
               ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen" ${labels})
endfunction()
