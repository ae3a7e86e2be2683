# The `screenshots` target renders every window and dialog of the programs to PNG files in
# <build>/screenshots/<program>/, so a person can look at them all without starting anything.
#
# tarn_add_screenshots(NAME <name> SOURCES <files...> LIBS <targets...>)
# builds one renderer program; the target runs it offscreen with the output folder as its only argument. The
# renderer writes each window through tarn_window_shots (tools/screenshots/WindowShots.h); with the tests, ctest
# runs it as "<name>.windows" into <build>/screenshot-checks/<name> and checks that every PNG it listed exists,
# has the size its window's layout gives it and is not blank inside the window's frame.
set(TARN_SCREENSHOT_DIR ${CMAKE_BINARY_DIR}/screenshots)
if(NOT TARGET screenshots)
  add_custom_target(screenshots COMMENT "Screenshots of every window are in ${TARN_SCREENSHOT_DIR}")
endif()

function(tarn_add_screenshots)
  cmake_parse_arguments(S "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${S_NAME} ${S_SOURCES})
  target_link_libraries(${S_NAME} PRIVATE ${S_LIBS} tarn_window_shots)
  add_custom_target(${S_NAME}_run
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${TARN_SCREENSHOT_DIR}/${S_NAME}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TARN_SCREENSHOT_DIR}/${S_NAME}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen TARN_SYSTEM_ROOT=${TARN_STAGE_DIR}
            $<TARGET_FILE:${S_NAME}> ${TARN_SCREENSHOT_DIR}/${S_NAME}
    DEPENDS ${S_NAME}
    COMMENT "Rendering the windows of ${S_NAME}"
    VERBATIM)
  add_dependencies(screenshots ${S_NAME}_run)
  if(TARN_BUILD_TESTS)
    add_test(NAME ${S_NAME}.windows
      COMMAND tarn-shotcheck $<TARGET_FILE:${S_NAME}> ${CMAKE_BINARY_DIR}/screenshot-checks/${S_NAME})
    set_tests_properties(${S_NAME}.windows PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARN_SYSTEM_ROOT=${TARN_STAGE_DIR}" LABELS screenshots)
  endif()
endfunction()
