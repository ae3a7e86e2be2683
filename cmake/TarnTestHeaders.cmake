# tarn_test_headers(<target>)
# Gives a GoogleTest program the precompiled header that all of them share. Parsing GoogleTest and the standard library
# takes a small test source longer than the rest of its compile, and every test program includes them, so gcc parses
# them once per build: each source of a test program starts with the header made by tarn_test_headers, or by
# tarn_test_headers_qt when the program links Qt (the same header, made with the definitions and the -fPIC that Qt
# gives its users, since gcc takes a header only into sources compiled like it). A source still includes what it uses.
# Qt's headers stay out of it: they would bring Qt's keywords (signals, slots, emit) into sources that never asked
# for them. A source whose flags no longer fit the header (a definition the header was made with and the source
# lacks, another -O) stops the build with gcc's "not used because" (-Winvalid-pch) rather than quietly parsing the
# headers again. Other compilers parse the headers in each source as before.

# Most of what the test sources include from outside the project, Qt aside.
set(TARN_TEST_HEADERS
  <gtest/gtest.h> <algorithm> <cstring> <filesystem> <fstream> <functional> <map> <memory> <optional> <string>
  <thread> <vector>)

function(tarn_test_headers target)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  # Which header fits is read off what the program links, known once every library is defined: at the end of the
  # top folder.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _tarn_test_headers_use [[${target}]])")
endfunction()

# Whether the sources of <target> compile with GoogleTest's and with Qt's usage requirements: what the target links,
# and what those libraries pass on to their users (a static library's private links, $<LINK_ONLY:...>, pass on
# nothing to compile with).
function(_tarn_test_headers_links target out_gtest out_qt)
  set(gtest OFF)
  set(qt OFF)
  set(seen "")
  get_target_property(queue ${target} LINK_LIBRARIES)
  while(queue)
    list(POP_FRONT queue item)
    if(item MATCHES "^\\$<" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(item MATCHES "^GTest::")
      set(gtest ON)
    elseif(item MATCHES "^Qt6::")
      set(qt ON)
    elseif(TARGET ${item})
      get_target_property(aliased ${item} ALIASED_TARGET)
      get_target_property(passed ${item} INTERFACE_LINK_LIBRARIES)
      if(aliased)
        list(APPEND queue ${aliased})
      elseif(passed)
        list(APPEND queue ${passed})
      endif()
    endif()
  endwhile()
  set(${out_gtest} ${gtest} PARENT_SCOPE)
  set(${out_qt} ${qt} PARENT_SCOPE)
endfunction()

function(_tarn_test_headers_use target)
  _tarn_test_headers_links(${target} gtest qt)
  if(NOT gtest)
    return()  # a fuzz target's corpus program: nothing of GoogleTest to share
  endif()
  set(maker tarn_test_headers)
  set(libs GTest::gtest GTest::gtest_main)
  if(qt)
    # QtCore's usage requirements are what every program of Qt compiles with; QtGui and QtWidgets add definitions
    # that a program of QtCore alone lacks.
    set(maker tarn_test_headers_qt)
    list(APPEND libs Qt6::Core)
  endif()
  if(NOT TARGET ${maker})
    # A test program without tests, compiled as the test programs are, whose only work is the header.
    set(source ${CMAKE_BINARY_DIR}/${maker}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Makes the precompiled header of the test programs; it has no tests.\n")
    add_executable(${maker} ${source})
    tarn_test_program_flags(${maker})
    target_link_libraries(${maker} PRIVATE ${libs})
    target_precompile_headers(${maker} PRIVATE ${TARN_TEST_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${maker})
endfunction()
