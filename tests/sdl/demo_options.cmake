# zentorix-demo's command line from the shell side (cmake -P): --help, and bad
# options that must stop it before the program starts, with one line.
include(${CMAKE_CURRENT_LIST_DIR}/../headless/runner_common.cmake)

# No display: had the program started, it would say so on stdout.
function(demo)
  run(${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY "${DEMO}" ${ARGN})
  return(PROPAGATE rc out err)
endfunction()

foreach(help --help -h)
  demo(${help})
  expect_eq("${rc}" "0" "${help}: exit status")
  expect_eq("${err}" "" "${help}: stderr")
  foreach(word "Usage: zentorix-demo" "Controls:" "--fullscreen" "--size WxH" "--scale N"
               "--square-pixels" "--record FILE" "--screenshot FILE" "Exit status:")
    string(FIND "${out}" "${word}" at)
    if(at LESS 0)
      message(SEND_ERROR "${help} does not mention [${word}]")
    endif()
  endforeach()
endforeach()

demo(--version)
expect_version(zentorix-demo)

# "--" ends the options: the program starts as without it, and with no window
# system finds no mouse.
demo(--)
expect_eq("${rc}" "1" "--: exit status")
string(FIND "${out}" "Maustreiber nicht geladen!!!" at)
if(at LESS 0)
  message(SEND_ERROR "--: the program did not start: [${out}]")
endif()

# arguments (comma-separated) :: the whole message
set(cases
  "--bogus::unknown option '--bogus' (see --help)"
  "--help,extra::unexpected argument 'extra' (see --help)"
  "--,--fullscreen::unexpected argument '--fullscreen' (see --help)"
  "--size,640::--size: expected WIDTHxHEIGHT, each from 64 to 16384, got '640'"
  "--size=axb::--size: expected WIDTHxHEIGHT, each from 64 to 16384, got 'axb'"
  "--record::--record: missing value")
foreach(case IN LISTS cases)
  split_case("${case}" args message)
  demo(${args} --screenshot shot.png)
  expect_eq("${rc}" "2" "${case}: exit status")
  expect_eq("${out}" "" "${case}: the program must not start")
  expect_eq("${err}" "zentorix-demo: ${message}\n" "${case}: stderr")
  expect_absent("${WORK}/shot.png" "${case}")
endforeach()

# One file under one name or two for both outputs: refused before anything
# is written, as the runner refuses it; a file not there yet too.
file(WRITE "${WORK}/kept.png" "old")
file(CREATE_LINK "${WORK}/kept.png" "${WORK}/link.png" SYMBOLIC)
foreach(other "kept.png" "./kept.png" "link.png")
  demo(--record kept.png --screenshot ${other})
  expect_eq("${rc}" "2" "--record kept.png --screenshot ${other}: exit status")
  expect_eq("${out}" "" "--screenshot ${other}: the program must not start")
  expect_eq("${err}"
    "zentorix-demo: --screenshot: ${other} is the same file as --record kept.png\n"
    "--screenshot ${other}: stderr")
  file(READ "${WORK}/kept.png" kept)
  expect_eq("${kept}" "old" "--screenshot ${other}: the file is kept")
endforeach()

demo(--record new.png --screenshot ./new.png)
expect_eq("${rc}" "2" "--record new.png --screenshot ./new.png: exit status")
expect_eq("${err}" "zentorix-demo: --screenshot: ./new.png is the same file as --record new.png\n"
  "--record new.png --screenshot ./new.png: stderr")
expect_absent("${WORK}/new.png" "--record new.png --screenshot ./new.png")

# A device is shared freely, as by the runner: /dev/null takes both outputs,
# and the run goes on (here to no window system).
demo(--record /dev/null --screenshot /dev/null)
expect_eq("${rc}" "1" "/dev/null twice: exit status")
string(FIND "${err}" "same file" at)
if(at GREATER_EQUAL 0)
  message(SEND_ERROR "/dev/null twice: refused: [${err}]")
endif()

# Output files that cannot be written stop it before the window: exit 3.
file(MAKE_DIRECTORY "${WORK}/dir")
foreach(case "--record;missing/r.mouse" "--screenshot;dir")
  list(GET case 0 option)
  list(GET case 1 file)
  demo(${option} ${file})
  expect_eq("${rc}" "3" "${option} ${file}: exit status")
  expect_eq("${out}" "" "${option} ${file}: the program must not start")
  string(REGEX MATCH "^zentorix-demo: ${option}: [^\n]*${file}[^\n]*\n$" line "${err}")
  if(line STREQUAL "")
    message(SEND_ERROR "${option} ${file}: expected one line naming it, got [${err}]")
  endif()
endforeach()

# With no window system there is no mouse: the program ends at start-up, and
# neither file is written, each saying so.
demo(--record r.mouse --screenshot s.png)
expect_eq("${rc}" "1" "no display: exit status")
foreach(option --record --screenshot)
  string(FIND "${err}" "zentorix-demo: ${option}: the program ended before its frame loop" at)
  if(at LESS 0)
    message(SEND_ERROR "no display: no word of ${option} not written in [${err}]")
  endif()
endforeach()
foreach(file r.mouse s.png)
  expect_absent("${WORK}/${file}" "no display")
endforeach()

# A record on standard output keeps it to itself: the console's words go to
# stderr (here the missing mouse's, with no window system).
demo(--record /dev/stdout)
expect_eq("${out}" "" "--record /dev/stdout: standard output")
string(FIND "${err}" "Maustreiber nicht geladen!!!" at)
if(at LESS 0)
  message(SEND_ERROR "--record /dev/stdout: the console's text is not on stderr: [${err}]")
endif()
