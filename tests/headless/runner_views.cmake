# --view: the anaglyph is today's picture and animation byte for byte (the
# README's, made with no --view); every view traces the same calls; the
# pictures of one eye are 640x350 and those of two side by side 1280x350 in
# white; docs/side-by-side.png is what its one command makes; a view that is
# not one is refused.
include(${CMAKE_CURRENT_LIST_DIR}/runner_common.cmake)

function(same_file a b what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${a}" "${b}" RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(SEND_ERROR "${what}: ${a} and ${b} differ")
  endif()
endfunction()

set(script --frames 40 --input "${SOURCE}/docs/demo.mouse")
capture(${script} --trace plain.trace)
expect_eq("${rc}" "0" "no --view: exit status")

capture(${script} --view anaglyph --png anaglyph.png --trace anaglyph.trace)
expect_eq("${rc}" "0" "anaglyph: exit status")
same_file("${WORK}/anaglyph.png" "${SOURCE}/docs/demo.png" "--view anaglyph --png")
capture(--input "${SOURCE}/docs/demo-anim.mouse" --view anaglyph --gif anaglyph.gif)
same_file("${WORK}/anaglyph.gif" "${SOURCE}/docs/demo.gif" "--view anaglyph --gif")

foreach(case "left;640" "right;640" "side-by-side;1280" "side-by-side-half;640"
    "cross-eye;1280" "wiggle;640")
  list(GET case 0 view)
  list(GET case 1 width)
  capture(${script} --view ${view} --png ${view}.png --gif ${view}.gif --trace ${view}.trace)
  expect_eq("${rc}" "0" "${view}: exit status")
  expect_eq("${err}" "" "${view}: stderr")
  same_file("${WORK}/${view}.trace" "${WORK}/plain.trace" "--view ${view}: the trace")
  execute_process(COMMAND "${PROBE}" "${WORK}/${view}.png" OUTPUT_VARIABLE probed)
  string(REGEX MATCH "size [0-9]+ [0-9]+" size "${probed}")
  expect_eq("${size}" "size ${width} 350" "--view ${view}: the picture's size")
  string(REGEX MATCH "colours [^\n]*" colours "${probed}")
  expect_eq("${colours}" "colours 000000 55FF55 FFFFFF"
    "--view ${view}: black, white lines and the page number as it is")
endforeach()

capture(${script} --view side-by-side --png readme.png)
same_file("${WORK}/readme.png" "${SOURCE}/docs/side-by-side.png"
  "docs/side-by-side.png is not what the runner makes now; make it again with\n"
  "  zentorix-capture --frames 40 --input docs/demo.mouse --view side-by-side --png docs/side-by-side.png\n")

capture(--view red-green --png bad.png)
expect_eq("${rc}" "2" "an unknown view: exit status")
expect_eq("${err}" "zentorix-capture: --view: expected anaglyph, left, right, side-by-side, side-by-side-half, cross-eye, wiggle, got 'red-green'\n"
  "an unknown view: the message")
