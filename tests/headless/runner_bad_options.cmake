# Usage errors: exit 2, one line naming the option, the program does not start.
include(${CMAKE_CURRENT_LIST_DIR}/runner_common.cmake)

# arguments (comma-separated) :: how the message begins
set(cases
  "--bogus::unknown option '--bogus'"
  "stray.txt::unexpected argument 'stray.txt'"
  "--help,extra::unexpected argument 'extra'"
  "--,--help::unexpected argument '--help'"
  "--frames::--frames: missing value"
  "--frames,--png,p.png::--frames: missing value"
  "--frames,abc::--frames: expected"
  "--frames,0::--frames: expected"
  "--frames,1,--frames,2::--frames: given more than once"
  "--no-mouse=sideways::--no-mouse: expected"
  "--mouse-reset-answer,10000::--mouse-reset-answer: expected"
  "--adapter,x::--adapter: expected"
  "--no-display=yes::--no-display: takes no value"
  "--no-mouse,--mouse-reset-answer,0::--mouse-reset-answer: cannot be used with --no-mouse")
foreach(case IN LISTS cases)
  split_case("${case}" args message)
  capture(${args} --trace t.txt)
  expect_eq("${rc}" "2" "${case}: exit status")
  expect_eq("${out}" "" "${case}: the program must not start")
  expect_one_line("${err}" "zentorix-capture: ${message}" "${case}")
  expect_absent("${WORK}/t.txt" "${case}")
endforeach()

foreach(help --help -h)
  capture(${help})
  expect_eq("${rc}" "0" "${help}: exit status")
  expect_eq("${err}" "" "${help}: stderr")
  foreach(word "Usage: zentorix-capture" "--frames N" "Mouse script:" "Exit status:")
    string(FIND "${out}" "${word}" at)
    if(at LESS 0)
      message(SEND_ERROR "${help} does not mention [${word}]")
    endif()
  endforeach()
endforeach()

capture(--version)
expect_version(zentorix-capture)

# "--" ends the options: the run goes on as without it.
capture(--frames 2 --trace t.txt --)
expect_eq("${rc}" "0" "--frames 2 --trace t.txt --: exit status")
if(NOT EXISTS "${WORK}/t.txt")
  message(SEND_ERROR "--frames 2 --trace t.txt --: no trace written")
endif()
