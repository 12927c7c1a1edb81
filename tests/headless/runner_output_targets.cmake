# Where the outputs go: standard output (closed, a file or a pipe), two
# outputs on one file or on the script, and files behind symbolic links.
include(${CMAKE_CURRENT_LIST_DIR}/runner_common.cmake)

# probe_ok(file what): the file is the demo's picture.
function(probe_ok file what)
  execute_process(COMMAND "${PROBE}" "${WORK}/${file}" RESULT_VARIABLE result
    OUTPUT_VARIABLE probed ERROR_VARIABLE error)
  if(NOT result EQUAL 0 OR NOT probed MATCHES "size 640 350\n")
    message(SEND_ERROR "${what}: ${file} is no picture of the demo: ${error}${probed}")
  endif()
endfunction()

# shell(command): `sh -c command` with $0 the runner, as run().
function(shell command)
  run(sh -c "${command}" "${CAPTURE}")
  return(PROPAGATE rc out err)
endfunction()

# Started with standard output closed, the banner goes nowhere, and not into
# the first file the runner opens.
shell([["$0" --frames 2 --png closed.png --trace closed.trace >&-]])
expect_eq("${rc}" "0" "stdout closed: exit status")
probe_ok(closed.png "stdout closed")
file(STRINGS "${WORK}/closed.trace" first LIMIT_COUNT 1)
expect_eq("${first}" [[InitGraph 0 0 "" 9 2]] "stdout closed: the trace's first line")

# The picture on standard output, a file or a pipe: the console moves to
# standard error.
execute_process(COMMAND "${CAPTURE}" --frames 2 --png /dev/stdout WORKING_DIRECTORY "${WORK}"
  INPUT_FILE "${WORK}/stdin.txt" OUTPUT_FILE "${WORK}/stdout.png" RESULT_VARIABLE rc
  ERROR_VARIABLE err)
expect_eq("${rc}" "0" "PNG to stdout as a file: exit status")
expect_eq("${err}" "Erste Zentorix-Demo\n" "PNG to stdout as a file: the console")
probe_ok(stdout.png "PNG to stdout as a file")
shell([["$0" --frames 2 --png /dev/stdout | cat > piped.png]])
expect_eq("${rc}" "0" "PNG to a pipe: exit status")
expect_eq("${err}" "Erste Zentorix-Demo\n" "PNG to a pipe: the console")
probe_ok(piped.png "PNG to a pipe")

# Two outputs on one file, or an output on the script: refused before
# anything is written, whatever names lead there.
file(WRITE "${WORK}/s.mouse" "0 0 10 10\n")
file(WRITE "${WORK}/x.txt" "keep")
file(CREATE_LINK x.txt "${WORK}/x.link" SYMBOLIC)
file(CREATE_LINK "${WORK}/s.mouse" "${WORK}/s.hard")
foreach(case "--trace;x.txt;--png;x.txt" "--trace;x.txt;--png;./x.txt"
        "--trace;x.link;--png;x.txt" "--trace;new.txt;--png;../runner_output_targets/new.txt"
        "--input;s.mouse;--trace;s.mouse" "--input;s.mouse;--png;s.hard")
  capture(--frames 2 ${case})
  expect_eq("${rc}" "2" "${case}: exit status")
  expect_eq("${out}" "" "${case}: the program must not start")
  list(GET case 2 second)
  expect_one_line("${err}" "zentorix-capture: ${second}: " "${case}")
endforeach()
file(READ "${WORK}/x.txt" kept)
expect_eq("${kept}" "keep" "one file twice: x.txt")
file(READ "${WORK}/s.mouse" kept)
expect_eq("${kept}" "0 0 10 10\n" "output on the script: s.mouse")
expect_absent("${WORK}/new.txt" "one new file twice")

# Behind a symbolic link the target keeps its old contents until the new ones
# are complete, and the link stays a link.
file(MAKE_DIRECTORY "${WORK}/real")
file(WRITE "${WORK}/real/t.trace" "old")
file(WRITE "${WORK}/real/p.png" "old")
file(CREATE_LINK real/t.trace "${WORK}/t.link" SYMBOLIC)
file(CREATE_LINK real/p.png "${WORK}/p.link" SYMBOLIC)
# The program ends before its frame loop: no output, and the old ones stay.
capture(--no-display --png p.link --trace t.link)
expect_eq("${rc}" "1" "early end through links: exit status")
foreach(name p.png t.trace)
  file(READ "${WORK}/real/${name}" kept)
  expect_eq("${kept}" "old" "early end through links: ${name}")
endforeach()
# A --png that cannot be opened stops the run; the trace's target is kept,
# and a line says so of it too.
file(WRITE "${WORK}/real/t.trace" "old")
capture(--trace t.link --png missing/p.png)
expect_eq("${rc}" "3" "unopenable --png: exit status")
expect_eq("${err}" "zentorix-capture: --png: cannot write missing/p.png: No such file or directory
zentorix-capture: --trace: t.link not written: the run did not start, as --png could not be opened
" "unopenable --png: stderr")
file(READ "${WORK}/real/t.trace" kept)
expect_eq("${kept}" "old" "unopenable --png: the trace's target")
# A run that completes replaces both targets through their links.
capture(--frames 2 --png p.link --trace t.link)
expect_eq("${rc}" "0" "through links: exit status")
probe_ok(real/p.png "through links")
file(STRINGS "${WORK}/real/t.trace" last)
list(GET last -1 last)
expect_eq("${last}" "CloseGraph" "through links: the trace's last line")
foreach(link t.link p.link)
  if(NOT IS_SYMLINK "${WORK}/${link}")
    message(SEND_ERROR "through links: ${link} is no longer a link")
  endif()
endforeach()

# The user's own files beside an output, and in the temporary directory, are
# never touched, however their names look (the runs deleted files named like
# ".zt<hex>.<anything>").
file(MAKE_DIRECTORY "${WORK}/mine" "${WORK}/mine/tmp")
set(own_files .ztab.cfg .ztc0ffee.txt .zt1.0001.pic.png .zentorix-new.1.0001.pic.png)
foreach(name ${own_files})
  file(WRITE "${WORK}/mine/${name}" "keep")
  file(WRITE "${WORK}/mine/tmp/${name}" "keep")
endforeach()
run(${CMAKE_COMMAND} -E env TMPDIR=${WORK}/mine/tmp "${CAPTURE}" --frames 2 --png mine/pic.png)
expect_eq("${rc}" "0" "the user's files beside an output: exit status")
probe_ok(mine/pic.png "the user's files beside an output")
foreach(name ${own_files})
  foreach(place mine mine/tmp)
    if(NOT EXISTS "${WORK}/${place}/${name}")
      message(SEND_ERROR "the user's files beside an output: ${place}/${name} was removed")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE "${WORK}/mine")
expect_no_leftovers()
