# cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DPREFIX=... -DVERSION=... -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(expected
  bin/busaddr
  bin/busaddr-cli
  bin/bussim
  share/applications/busaddr.desktop
  share/icons/hicolor/scalable/apps/busaddr.svg
  share/man/man1/busaddr.1.gz
  share/man/man1/busaddr-cli.1.gz
  share/man/man1/bussim.1.gz
  share/bash-completion/completions/busaddr
  share/bash-completion/completions/busaddr-cli
  share/bash-completion/completions/bussim
  share/doc/busaddr/README.md
  share/doc/busaddr/bussim.md
  share/doc/busaddr/copyright
  share/doc/busaddr/changelog.gz
  share/doc/busaddr/examples/default_installation.json
  share/doc/busaddr/examples/faults.json
  share/busaddr/translations/busaddr-cli_ru.qm)

# Exactly these files, nothing else (no test, benchmark or library).
file(GLOB_RECURSE installed RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
set(sorted_expected ${expected})
list(SORT sorted_expected)
if(NOT installed STREQUAL sorted_expected)
  message(FATAL_ERROR "installed:\n  ${installed}\nexpected:\n  ${sorted_expected}")
endif()

# Every program comes with its manual page and its completion; the pages and the changelog go in
# gzipped, as their sources stand now.
file(GLOB programs RELATIVE "${PREFIX}/bin" "${PREFIX}/bin/*")
foreach(program IN LISTS programs)
  foreach(file "share/man/man1/${program}.1.gz" "share/bash-completion/completions/${program}")
    if(NOT EXISTS "${PREFIX}/${file}")
      message(FATAL_ERROR "${program} is installed without ${file}")
    endif()
  endforeach()
  execute_process(COMMAND gzip -dc "${PREFIX}/share/man/man1/${program}.1.gz" OUTPUT_VARIABLE page)
  file(READ "${SOURCE_DIR}/packaging/man/${program}.1" source)
  if(NOT page STREQUAL source)
    message(FATAL_ERROR "share/man/man1/${program}.1.gz is not packaging/man/${program}.1")
  endif()
endforeach()
execute_process(COMMAND gzip -dc "${PREFIX}/share/doc/busaddr/changelog.gz" OUTPUT_VARIABLE changelog)
file(READ "${SOURCE_DIR}/packaging/changelog" source)
if(NOT changelog STREQUAL source)
  message(FATAL_ERROR "share/doc/busaddr/changelog.gz is not packaging/changelog")
endif()

# The desktop entry starts the installed program by name and names our icon.
file(STRINGS "${PREFIX}/share/applications/busaddr.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Exec=busaddr" "Icon=busaddr" "Terminal=false")
  list(FIND entry "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "busaddr.desktop lacks the line ${line}")
  endif()
endforeach()
find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND ${VALIDATE} "${PREFIX}/share/applications/busaddr.desktop"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR output MATCHES "error")
    message(FATAL_ERROR "desktop-file-validate:\n${output}")
  endif()
endif()

file(READ "${PREFIX}/share/icons/hicolor/scalable/apps/busaddr.svg" icon)
if(NOT icon MATCHES "<svg[^>]*xmlns=\"http://www.w3.org/2000/svg\"")
  message(FATAL_ERROR "busaddr.svg is no SVG image")
endif()

# The installed programs run. busaddr answers --version and --help without a display, and refuses a
# malformed option before any window.
set(ENV{DISPLAY} "")
set(ENV{WAYLAND_DISPLAY} "")
execute_process(COMMAND "${PREFIX}/bin/busaddr" --version RESULT_VARIABLE result OUTPUT_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "busaddr ${VERSION}\n")
  message(FATAL_ERROR "busaddr --version: ${result} '${output}'")
endif()
execute_process(COMMAND "${PREFIX}/bin/busaddr" --help RESULT_VARIABLE result OUTPUT_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output MATCHES "--converter <ADDRESS:PORT>" OR NOT output MATCHES "--serial <NAME>")
  message(FATAL_ERROR "busaddr --help: ${result} '${output}'")
endif()
execute_process(COMMAND "${PREFIX}/bin/busaddr" --converter 127.0.0.1
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
if(result EQUAL 0 OR NOT error MATCHES "^busaddr: --converter" OR NOT output STREQUAL "")
  message(FATAL_ERROR "busaddr --converter 127.0.0.1: ${result} '${output}' '${error}'")
endif()
# busaddr-cli finds its translations in the installed place.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LANG=ru_RU.UTF-8 LANGUAGE= LC_ALL= LC_MESSAGES=
    "${PREFIX}/bin/busaddr-cli" --help RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
if(NOT result EQUAL 0 OR NOT output MATCHES "^Использование: busaddr-cli")
  message(FATAL_ERROR "busaddr-cli in Russian: ${result} '${output}' '${error}'")
endif()
execute_process(COMMAND "${PREFIX}/bin/bussim" --help RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "bussim --help: ${result} '${output}'")
endif()
