# A compiler cache when the machine has one: a rebuild, or a fresh clone of the same tree, compiles only what
# changed. Paths are hashed relative to the source folder, so clones in other folders share one cache.
find_program(TARN_CCACHE ccache)
if(TARN_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_tarn_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
                     CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${TARN_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_tarn_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_tarn_launcher})
endif()
