# --png: a 640x350 8-bit RGB picture in the EGA palette of the page on display
# when the loop ends; nothing when the program ends before its frame loop.
include(${CMAKE_CURRENT_LIST_DIR}/runner_common.cmake)

function(probe file)
  execute_process(COMMAND "${PROBE}" "${WORK}/${file}" RESULT_VARIABLE result
    OUTPUT_VARIABLE output ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "probe of ${file} failed: ${error}")
  endif()
  set(probed "${output}" PARENT_SCOPE)
endfunction()

# frames, the page number on display and its colour: white in the first frame,
# light green once the scene has drawn.
foreach(case "1;0;FFFFFF" "2;1;55FF55" "3;0;55FF55")
  list(GET case 0 frames)
  list(GET case 1 digit)
  list(GET case 2 ink)
  capture(--frames ${frames} --png p${frames}.png)
  expect_eq("${rc}" "0" "${frames} frames: exit status")
  expect_eq("${err}" "" "${frames} frames: stderr")
  probe(p${frames}.png)
  string(REGEX REPLACE "colours [^\n]*\n" "" header "${probed}")
  expect_eq("${header}" "size 640 350\ndepth 8\ncolour-type 2\noutside-palette 0\ncorner ${digit} ${ink}\n"
    "${frames} frames")
endforeach()

# The stereo pair's colours are there, on black.
foreach(colour 000000 AA0000 00AA00 55FF55)
  string(FIND "${probed}" " ${colour}" at)
  if(at LESS 0)
    message(SEND_ERROR "colour ${colour} missing: ${probed}")
  endif()
endforeach()

# The program ends before its frame loop: no file, one line, its own status.
capture(--no-display --png early.png)
expect_eq("${rc}" "1" "early end: exit status")
expect_eq("${out}" "Erste Zentorix-Demo\nNo VGA- or EGA-Adapter detected !\n" "early end: console")
expect_one_line("${err}" "zentorix-capture: --png: " "early end")
expect_absent("${WORK}/early.png" "early end")

capture(--adapter 3 --png refused.png)
expect_eq("${rc}" "1" "refused adapter: exit status")
string(REGEX REPLACE "^zentorix-capture: the program ended during start-up: [^\n]*\n" "" err "${err}")
expect_one_line("${err}" "zentorix-capture: --png: " "refused adapter")
expect_absent("${WORK}/refused.png" "refused adapter")
expect_no_leftovers()
