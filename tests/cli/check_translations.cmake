# cmake -DLUPDATE=... -DSOURCE_DIR=cli [-DEXTRA_SOURCES=a.cpp|b.cpp] -DTS=busaddr-cli_ru.ts -DWORK=folder
#       -P check_translations.cmake
# Every message of the sources has a finished translation: lupdate, run on a copy of the .ts,
# finds nothing new and leaves nothing unfinished.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(name "${TS}" NAME)
file(COPY "${TS}" DESTINATION "${WORK}")
file(GLOB sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
if(EXTRA_SOURCES)
  string(REPLACE "|" ";" extra "${EXTRA_SOURCES}")
  list(APPEND sources ${extra})
endif()
execute_process(COMMAND "${LUPDATE}" -no-obsolete -locations none ${sources} -ts "${WORK}/${name}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lupdate failed:\n${output}")
endif()
if(NOT output MATCHES "\\(0 new and [0-9]+ already existing\\)")
  message(FATAL_ERROR "messages without a translation in ${name} (run the cli_lupdate target and translate them):\n${output}")
endif()
file(READ "${WORK}/${name}" ts)
if(ts MATCHES "type=\"unfinished\"")
  message(FATAL_ERROR "unfinished translations in ${name}")
endif()
