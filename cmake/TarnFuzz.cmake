# tarn_add_fuzz_target(NAME <name> SOURCES <files...> [LIBS <targets...>] [INCLUDES <dirs...>]
#                      CORPUS <dirs...> [OPTIONS <libFuzzer options...>])
# A libFuzzer entry point (LLVMFuzzerTestOneInput) built two ways:
# - with TARN_FUZZ=ON under clang, as the libFuzzer program <name> (run it by hand on its corpus), which ctest runs
#   once over its seed corpus as the test <name>_corpus, also in a fuzz build without the other tests;
# - always when tests are built, as the ordinary program <name>_corpus with a small driver that feeds it every
#   file of its seed corpus, registered as the test <name>_corpus. So a fuzz target keeps compiling and its
#   seeds keep passing under whichever compiler builds the project, and cannot rot between fuzzing runs.
if(TARN_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(TARN_FUZZ_BUILD ON)
  enable_testing()
else()
  set(TARN_FUZZ_BUILD OFF)
  if(TARN_FUZZ)
    message(WARNING "TARN_FUZZ needs clang: the fuzz targets are built as corpus programs only")
  endif()
endif()

function(tarn_add_fuzz_target)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS;INCLUDES;CORPUS;OPTIONS" ${ARGN})
  if(TARN_FUZZ_BUILD)
    add_executable(${F_NAME} ${F_SOURCES})
    target_include_directories(${F_NAME} PRIVATE ${F_INCLUDES})
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer ${F_OPTIONS})
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer ${F_OPTIONS})
    # libFuzzer runs each file of the corpus once with -runs=0 and fuzzes nothing.
    add_test(NAME ${F_NAME}_corpus COMMAND ${F_NAME} -runs=0 ${F_CORPUS})
  elseif(TARN_BUILD_TESTS)
    add_executable(${F_NAME}_corpus ${F_SOURCES})
    tarn_test_program(${F_NAME}_corpus)
    target_include_directories(${F_NAME}_corpus PRIVATE ${F_INCLUDES})
    target_link_libraries(${F_NAME}_corpus PRIVATE ${F_LIBS} tarn_fuzz_corpus_driver)
    add_test(NAME ${F_NAME}_corpus COMMAND ${F_NAME}_corpus ${F_CORPUS})
  endif()
endfunction()
