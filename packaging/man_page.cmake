# Makes a program's manual page (section 1) from its --help, with help2man,
# gzipped.
#   cmake -DPROGRAM=path -DNAME=name -DINCLUDE=file.h2m -DVERSION=x.y.z
#         -DHELP2MAN=path -DOUTPUT=name.1.gz [-DEMULATOR=command] -P man_page.cmake
# EMULATOR (a cross build's, such as qemu-aarch64) runs the program.
# The program runs with no display in reach (and no SDL video driver, not
# even the console's), no input and a time limit, so that a build never
# opens a window or hangs; it must answer with help (exit 0, a "Usage:" line
# first).
foreach(var PROGRAM NAME INCLUDE VERSION HELP2MAN OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "man_page.cmake: ${var} is not set")
  endif()
endforeach()
set(SECTION 1)

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
          SDL_VIDEODRIVER=no-such-driver ${EMULATOR} ${PROGRAM} --help
  INPUT_FILE /dev/null
  OUTPUT_VARIABLE help
  ERROR_QUIET
  RESULT_VARIABLE status
  TIMEOUT 20)
if(NOT status STREQUAL "0" OR NOT help MATCHES "^Usage:")
  message(FATAL_ERROR "${NAME} --help gave no help (exit status ${status})")
endif()

# help2man runs the program itself; it gets one that prints the text above.
get_filename_component(work ${OUTPUT} DIRECTORY)
set(work ${work}/help2man-${NAME})
file(MAKE_DIRECTORY ${work})
file(WRITE ${work}/help.txt "${help}")
file(WRITE ${work}/${NAME} "#!/bin/sh\ncat '${work}/help.txt'\n")
file(CHMOD ${work}/${NAME} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

execute_process(
  COMMAND ${HELP2MAN} --no-info --section=${SECTION} --version-string=${VERSION}
          --source=Zentorix --manual=Zentorix --include=${INCLUDE}
          --output=${work}/${NAME}.${SECTION} ${work}/${NAME}
  RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "help2man failed for ${NAME}")
endif()
# -n: no name or time stamp in the archive, so the same page packs the same.
execute_process(COMMAND gzip -9 -n -c ${work}/${NAME}.${SECTION} OUTPUT_FILE ${OUTPUT}
                RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "gzip failed for ${NAME}")
endif()
