# Each start-up failure, reached from the command line, with its console output
# and exit status.
include(${CMAKE_CURRENT_LIST_DIR}/runner_common.cmake)

# expect_run(what exit-status console ARGS...)
function(expect_run what status console)
  capture(${ARGN})
  expect_eq("${rc}" "${status}" "${what}: exit status")
  expect_eq("${out}" "${console}" "${what}: console")
  expect_eq("${err}" "" "${what}: stderr")
endfunction()

# Where the program ends without a word of its own, the runner says why.
# expect_silent_end(what reason ARGS...)
function(expect_silent_end what reason)
  capture(${ARGN})
  expect_eq("${rc}" "1" "${what}: exit status")
  expect_eq("${out}" "Erste Zentorix-Demo\n" "${what}: console")
  expect_eq("${err}" "zentorix-capture: the program ended during start-up: ${reason} (exit code 1)\n"
    "${what}: stderr")
endfunction()

set(banner "Erste Zentorix-Demo\n")
# No driver at the mouse module's start-up: the message without a line end,
# the wait for Enter, and exit 1 rather than 0. Standard input is empty, so
# the wait ends with no Enter to echo, and the console writes the line end.
set(no_driver "Maustreiber nicht geladen!!!\n")
expect_run("vector segment 0" 1 "${no_driver}" --no-mouse)
expect_run("vector segment 0" 1 "${no_driver}" --no-mouse=segment0)
expect_run("vector offset 0" 1 "${no_driver}" --no-mouse=offset0)
expect_run("vector at an IRET" 1 "${no_driver}" --no-mouse=iret)
expect_run("reset answered with 0" 1 "${no_driver}" --mouse-reset-answer 0)
expect_run("reset answered with 7FFF" 1 "${no_driver}" --mouse-reset-answer 7FFF)
# The main procedure's own reset fails.
expect_run("second reset fails" 1 "${banner}Mouse-Treiber nicht geladen !!!\n"
  --mouse-reset-answer 0,2)
expect_run("no adapter" 1 "${banner}No VGA- or EGA-Adapter detected !\n" --no-display)
# A refused driver code ends with exit 1 rather than 0.
expect_silent_end("EGA driver code refused"
  "it does not accept the detected graphics driver 3" --adapter 3)
expect_silent_end("unknown driver code refused"
  "it does not accept the detected graphics driver 7" --adapter 7)
expect_silent_end("EGA mode fails" "the switch to the two-page EGA mode failed" --no-ega-mode)
# And the ones that pass.
expect_run("EGA64 accepted" 0 "${banner}" --adapter 4)
expect_run("VGA accepted" 0 "${banner}" --adapter 9)
expect_run("normal run" 0 "${banner}")

# The Enter that the message waits for is read from standard input; its echo
# is the terminal's, so the program adds no line end.
file(WRITE "${WORK}/stdin.txt" "\n")
expect_run("Enter pressed" 1 "Maustreiber nicht geladen!!!" --no-mouse)
# Typed text whose input then ends before an Enter: nothing echoed the line
# end, so the console writes it.
file(WRITE "${WORK}/stdin.txt" "typed")
expect_run("text then the end of input" 1 "Maustreiber nicht geladen!!!\n" --no-mouse)

# A program that ends before its frame loop shows a page writes no output:
# each old file stays as it was (the trace was replaced by the few calls
# before the end, or by none), and one line for each says so, in the
# outputs' order.
foreach(ending "--no-mouse" "--no-display" "--adapter;3")
  foreach(name t.trace p.png g.gif)
    file(WRITE "${WORK}/${name}" "old")
  endforeach()
  capture(--frames 3 ${ending} --trace t.trace --png p.png --gif g.gif)
  expect_eq("${rc}" "1" "${ending} with outputs: exit status")
  set(lines "")
  foreach(pair "--trace:t.trace" "--png:p.png" "--gif:g.gif")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 option)
    list(GET pair 1 name)
    string(APPEND lines "zentorix-capture: ${option}: the program ended before its frame loop "
      "showed a page; ${name} not written\n")
    file(READ "${WORK}/${name}" kept)
    expect_eq("${kept}" "old" "${ending} with outputs: ${name}")
  endforeach()
  if(ending STREQUAL "--adapter;3")
    set(lines "zentorix-capture: the program ended during start-up: it does not accept the detected graphics driver 3 (exit code 1)\n${lines}")
  endif()
  expect_eq("${err}" "${lines}" "${ending} with outputs: stderr")
endforeach()
