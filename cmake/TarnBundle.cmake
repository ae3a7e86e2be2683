# tarn_add_bundle(NAME <leaf without .bundle> DEST <Mac folder>
#                 SOURCES <files...> [LIBS <targets...>]
#                 FACTORIES <factory uuid> <function> [<factory uuid> <function> ...]
#                 TYPES <type uuid> <factory uuid> [<type uuid> <factory uuid> ...]
#                 [TARGET <target name, default NAME>] [EXECUTABLE <file name, default NAME>]
#                 [STAGE <root folder, default TARN_STAGE_DIR>])
#
# Builds a CFPlugIn bundle: a MODULE library with hidden visibility (the factory functions must be exported by
# the sources themselves, extern "C" with __attribute__((visibility("default")))), and its Info.plist naming the
# executable, the factories and the factories of each type (a type listed in several pairs gets its factories in
# the order given). At build time the bundle is laid out under the stage as it lies on a Mac:
#   <STAGE><DEST>/<NAME>.bundle/Contents/Info.plist
#   <STAGE><DEST>/<NAME>.bundle/Contents/MacOS/<EXECUTABLE>
# for example tarn_add_bundle(NAME HAL-4c7e15-f00007 DEST "/Library/Application Support/Tarn/HAL" ...).
# A bundle staged under TARN_STAGE_DIR is copied, once built, to the same place under TARN_TEST_STAGE_DIR, where
# the tests look; a bundle only tests load names STAGE ${TARN_TEST_STAGE_DIR}.
function(tarn_add_bundle)
  cmake_parse_arguments(B "" "NAME;DEST;TARGET;EXECUTABLE;STAGE" "SOURCES;LIBS;FACTORIES;TYPES" ${ARGN})
  if(B_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tarn_add_bundle: unexpected arguments ${B_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT B_NAME OR NOT B_DEST OR NOT B_SOURCES)
    message(FATAL_ERROR "tarn_add_bundle: NAME, DEST and SOURCES are required")
  endif()
  if(NOT B_DEST MATCHES "^/")
    message(FATAL_ERROR "tarn_add_bundle(${B_NAME}): DEST must be an absolute Mac folder, not \"${B_DEST}\"")
  endif()
  if(NOT B_TARGET)
    set(B_TARGET ${B_NAME})
  endif()
  if(NOT B_EXECUTABLE)
    set(B_EXECUTABLE ${B_NAME})
  endif()
  if(NOT B_STAGE)
    set(B_STAGE ${TARN_STAGE_DIR})
  endif()

  set(uuid_regex "^[0-9A-Fa-f]+-[0-9A-Fa-f]+-[0-9A-Fa-f]+-[0-9A-Fa-f]+-[0-9A-Fa-f]+$")
  list(LENGTH B_FACTORIES factory_words)
  math(EXPR odd "${factory_words} % 2")
  if(odd OR factory_words EQUAL 0)
    message(FATAL_ERROR "tarn_add_bundle(${B_NAME}): FACTORIES takes pairs of factory UUID and function name")
  endif()
  list(LENGTH B_TYPES type_words)
  math(EXPR odd "${type_words} % 2")
  if(odd OR type_words EQUAL 0)
    message(FATAL_ERROR "tarn_add_bundle(${B_NAME}): TYPES takes pairs of type UUID and factory UUID")
  endif()

  # CFPlugInFactories: factory UUID -> function name.
  set(factories_xml "")
  set(factory_ids "")
  math(EXPR last "${factory_words} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET B_FACTORIES ${i} factory)
    list(GET B_FACTORIES ${j} function)
    string(LENGTH "${factory}" length)
    if(NOT factory MATCHES "${uuid_regex}" OR NOT length EQUAL 36)
      message(FATAL_ERROR "tarn_add_bundle(${B_NAME}): \"${factory}\" is not a UUID")
    endif()
    string(TOUPPER "${factory}" factory)
    list(APPEND factory_ids ${factory})
    string(APPEND factories_xml "\t\t<key>${factory}</key>\n\t\t<string>${function}</string>\n")
  endforeach()

  # CFPlugInTypes: type UUID -> factories, types in order of first mention.
  set(type_ids "")
  math(EXPR last "${type_words} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET B_TYPES ${i} type)
    list(GET B_TYPES ${j} factory)
    string(LENGTH "${type}" length)
    if(NOT type MATCHES "${uuid_regex}" OR NOT length EQUAL 36)
      message(FATAL_ERROR "tarn_add_bundle(${B_NAME}): \"${type}\" is not a UUID")
    endif()
    string(TOUPPER "${type}" type)
    string(TOUPPER "${factory}" factory)
    if(NOT factory IN_LIST factory_ids)
      message(FATAL_ERROR "tarn_add_bundle(${B_NAME}): type ${type} names ${factory}, which FACTORIES lacks")
    endif()
    if(NOT type IN_LIST type_ids)
      list(APPEND type_ids ${type})
      set(type_${type} "")
    endif()
    list(APPEND type_${type} ${factory})
  endforeach()
  set(types_xml "")
  foreach(type IN LISTS type_ids)
    string(APPEND types_xml "\t\t<key>${type}</key>\n\t\t<array>\n")
    foreach(factory IN LISTS type_${type})
      string(APPEND types_xml "\t\t\t<string>${factory}</string>\n")
    endforeach()
    string(APPEND types_xml "\t\t</array>\n")
  endforeach()

  set(plist "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">
<plist version=\"1.0\">
<dict>
\t<key>CFBundleExecutable</key>
\t<string>${B_EXECUTABLE}</string>
\t<key>CFBundleName</key>
\t<string>${B_NAME}</string>
\t<key>CFBundlePackageType</key>
\t<string>BNDL</string>
\t<key>CFPlugInDynamicRegistration</key>
\t<string>NO</string>
\t<key>CFPlugInFactories</key>
\t<dict>
${factories_xml}\t</dict>
\t<key>CFPlugInTypes</key>
\t<dict>
${types_xml}\t</dict>
</dict>
</plist>
")

  set(contents "${B_STAGE}${B_DEST}/${B_NAME}.bundle/Contents")
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/${B_TARGET}.bundle-Info.plist")
  file(GENERATE OUTPUT "${generated}" CONTENT "${plist}")
  add_custom_command(
    OUTPUT "${contents}/Info.plist"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${contents}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${generated}" "${contents}/Info.plist"
    DEPENDS "${generated}"
    COMMENT "Staging ${B_NAME}.bundle/Contents/Info.plist"
    VERBATIM)

  add_library(${B_TARGET} MODULE ${B_SOURCES} "${contents}/Info.plist")
  target_link_libraries(${B_TARGET} PRIVATE ${B_LIBS})
  set_target_properties(${B_TARGET} PROPERTIES
    PREFIX ""
    SUFFIX ""
    OUTPUT_NAME "${B_EXECUTABLE}"
    LIBRARY_OUTPUT_DIRECTORY "${contents}/MacOS"
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

  if(TARN_TEST_STAGE_DIR AND B_STAGE STREQUAL TARN_STAGE_DIR)
    set(copy "${TARN_TEST_STAGE_DIR}${B_DEST}/${B_NAME}.bundle/Contents")
    add_custom_command(TARGET ${B_TARGET} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory "${copy}/MacOS"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${contents}/Info.plist" "${copy}/Info.plist"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:${B_TARGET}>" "${copy}/MacOS/${B_EXECUTABLE}"
      VERBATIM)
  endif()
endfunction()
