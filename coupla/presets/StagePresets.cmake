# The menu application's presets, the ".tnx" files and their ".html" descriptions under "/Library/Application
# Support/Tarn/Presets": the presets the connection manager installs for the built-in studio (made by the
# manager_presets step), so that the menu application's "Preset configurations" offer the same studio at each rate.
# Included by manager/CMakeLists.txt after manager_presets.
set(menu_presets "${TARN_STAGE_DIR}/Library/Application Support/Tarn/Presets")
set(manager_presets_folder "${TARN_STAGE_DIR}/Library/Application Support/Tarn/Manager/Presets")
set(menu_preset_outputs)
# The studio's two test devices are in the presets when their transporter is built (with the tests).
if(TARGET test_transporter_bundles)
  set(AUDIO_PAIRS "between the two test devices and from the RJ6 to the QD4")
  set(MIDI_PAIRS ", and MIDI goes\nbetween the two test devices")
else()
  set(AUDIO_PAIRS "from the RJ6 to the QD4")
  set(MIDI_PAIRS "")
endif()
# Rate, its kHz, and what the preset leaves out: the VTR08 runs at 44.1 and 48 kHz only.
set(menu_preset_rates "44100|44.1" "48000|48" "88200|88.2" "96000|96")
foreach(entry ${menu_preset_rates})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 RATE)
  list(GET fields 1 KHZ)
  if(RATE GREATER 48000)
    set(RECORDS "")
    set(LEFT_OUT "The VTR08 is left out: it runs at 44.1 and 48 kHz only.")
  else()
    set(RECORDS " and the VTR08")
    set(LEFT_OUT "Every device of the studio takes part.")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/Studio.html.in "${menu_presets}/Studio ${RATE}.html" @ONLY)
  add_custom_command(OUTPUT "${menu_presets}/Studio ${RATE}.tnx"
    COMMAND ${CMAKE_COMMAND} -E copy "${manager_presets_folder}/Studio ${RATE}.tnx" "${menu_presets}/Studio ${RATE}.tnx"
    DEPENDS "${manager_presets_folder}/Studio ${RATE}.tnx"
    COMMENT "Menu application preset Studio ${RATE}"
    VERBATIM)
  list(APPEND menu_preset_outputs "${menu_presets}/Studio ${RATE}.tnx")
endforeach()
add_custom_target(menu_presets ALL DEPENDS ${menu_preset_outputs})
add_dependencies(menu_presets manager_presets)
