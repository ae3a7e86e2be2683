# gcc links with gold when binutils has it: a build links several hundred test programs and plug-ins, and with the
# compiler cache filled linking is most of a build's time; gold takes about half the default linker's.
include(CheckLinkerFlag)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  check_linker_flag(CXX "-fuse-ld=gold" TARN_LINKER_GOLD)
  if(TARN_LINKER_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()
