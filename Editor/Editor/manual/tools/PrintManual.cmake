# Prints the operation manual: cmake -DTOOL=... -DSOURCE=... -DPDF=...
# -DTITLE=... -DVERSION=... [-DSUPPRESSIONS=...] [-DASAN_OPTIONS=...]
# -P PrintManual.cmake
# The date is that of the last commit of the manual's text or pictures; the
# build's date (SOURCE_DATE_EPOCH's when set) outside a clone.
get_filename_component(dir "${SOURCE}" DIRECTORY)
set(date "")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND "${GIT}" -C "${dir}" log -1 --format=%cs -- . 
                  OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    set(date "")
  endif()
endif()
if(NOT date MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
  string(TIMESTAMP date "%Y-%m-%d" UTC)
endif()
# The minimal platform with the system's fonts is all printing needs.
set(ENV{QT_QPA_PLATFORM} minimal:enable_fonts)
set(ENV{ASAN_OPTIONS} "${ASAN_OPTIONS}")
if(SUPPRESSIONS)
  set(ENV{LSAN_OPTIONS} "suppressions=${SUPPRESSIONS}")
endif()
execute_process(COMMAND "${TOOL}" "${SOURCE}" "${PDF}" "${TITLE}" "${VERSION}" "${date}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "printing the manual failed (${rc})")
endif()
