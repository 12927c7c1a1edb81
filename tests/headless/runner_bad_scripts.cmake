# Every class of bad mouse script: exit 2, one line naming the file and line,
# and no trace. Without --frames the script is read through for its end line
# first, so the program does not start; with --frames it is read as the
# program asks for the mouse, and the run stops at the bad line.
include(${CMAKE_CURRENT_LIST_DIR}/runner_common.cmake)

# name, text, line number of the fault
set(too_few_fields     "0 0 0\n" 1)
set(too_many_fields    "# read buttons x y\n0 0 0 0 0\n" 2)
set(not_a_number       "\n\n1 0 x 0\n" 3)
set(negative           "1 0 -5 0\n" 1)
set(buttons_too_high   "0 0 0 0\n1 8 0 0\n" 2)
set(x_too_high         "1 0 640 0\n" 1)
set(y_too_high         "1 0 0 350\n" 1)
set(read_too_large     "99999999999999999999 0 0 0\n" 1)
set(read_repeated      "1 0 0 0\n1 1 0 0\n" 2)
set(read_going_back    "1 0 0 0\n3 1 0 0\n# c\n2 0 0 0\n" 4)
foreach(name too_few_fields too_many_fields not_a_number negative buttons_too_high
        x_too_high y_too_high read_too_large read_repeated read_going_back)
  list(GET ${name} 0 text)
  list(GET ${name} 1 line)
  file(WRITE "${WORK}/${name}.txt" "${text}")
  capture(--input ${name}.txt --trace ${name}.trace)
  expect_eq("${rc}" "2" "${name}: exit status")
  expect_eq("${out}" "" "${name}: the program must not start")
  expect_one_line("${err}" "zentorix-capture: ${name}.txt:${line}: " "${name}")
  expect_absent("${WORK}/${name}.trace" "${name}")
  capture(--frames 10 --input ${name}.txt --trace ${name}.trace)
  expect_eq("${rc}" "2" "${name}, streamed: exit status")
  expect_one_line("${err}" "zentorix-capture: ${name}.txt:${line}: " "${name}, streamed")
  expect_absent("${WORK}/${name}.trace" "${name}, streamed")
endforeach()

# Endless input that is no script is refused at its first line, at once.
if(EXISTS /dev/zero)
  capture(--frames 1000 --input /dev/zero)
  expect_eq("${rc}" "2" "/dev/zero: exit status")
  expect_one_line("${err}" "zentorix-capture: /dev/zero:1: line longer than 4096 bytes"
    "/dev/zero")
endif()

# A byte-order mark, as some editors write it, is no fault.
string(ASCII 239 187 191 bom)
file(WRITE "${WORK}/marked.txt" "${bom}# read buttons x y\n0 0 10 10\n")
file(WRITE "${WORK}/marked_event.txt" "${bom}0 0 10 10\n")
foreach(name marked marked_event)
  capture(--input ${name}.txt)
  expect_eq("${rc}" "0" "${name}: exit status")
  expect_eq("${err}" "" "${name}: stderr")
endforeach()

capture(--input missing.txt)
expect_eq("${rc}" "2" "missing script: exit status")
expect_eq("${out}" "" "missing script: the program must not start")
expect_one_line("${err}" "zentorix-capture: --input: cannot read missing.txt: " "missing script")

# The edges of every range are accepted.
file(WRITE "${WORK}/edges.txt" "# edges\r\n\r\n0 7 639 349\r\n1 0 0 0\r\n")
capture(--frames 2 --input edges.txt)
expect_eq("${rc}" "0" "edges: exit status")
expect_eq("${err}" "" "edges: stderr")
# A script through a pipe without --frames is read twice, the second time
# from a copy in the temporary directory; where none can be made it is
# refused, and the line says what to do. With --frames no copy is needed.
set(piped "printf '0 1 10 10\\nend key 3\\n' | TMPDIR=no-such-dir \"$0\" \"$@\" --input /dev/stdin")
run(sh -c "${piped}" "${CAPTURE}")
expect_eq("${rc}" "2" "pipe without a temporary directory: exit status")
expect_eq("${out}" "" "pipe without a temporary directory: the program must not start")
expect_one_line("${err}"
  "zentorix-capture: cannot keep a copy of /dev/stdin to read it again: No such file or directory; give --frames N"
  "pipe without a temporary directory")
run(sh -c "${piped}" "${CAPTURE}" --frames 3)
expect_eq("${rc}" "0" "pipe with --frames and no temporary directory: exit status")
expect_eq("${err}" "" "pipe with --frames and no temporary directory: stderr")
expect_no_leftovers()

# A byte of no character is shown as \xHH, as NUL is: the message stays one
# line of valid text for a terminal (and the page's panel).
string(ASCII 255 no_character)
file(WRITE "${WORK}/raw_byte.txt" "0 0 1${no_character} 0\n")
capture(--input raw_byte.txt)
expect_eq("${rc}" "2" "raw byte: exit status")
expect_one_line("${err}" "zentorix-capture: raw_byte.txt:1: x: not a whole number: '1\\xFF'\n"
  "raw byte")

# An end line may name only a stop signal that a run records.
foreach(signal 9 127)
  file(WRITE "${WORK}/signal_${signal}.txt" "0 1 60 260\nend signal ${signal} 3\n")
  capture(--input signal_${signal}.txt)
  expect_eq("${rc}" "2" "end signal ${signal}: exit status")
  expect_eq("${out}" "" "end signal ${signal}: the program must not start")
  expect_one_line("${err}"
    "zentorix-capture: signal_${signal}.txt:2: end signal ${signal}: not a stop signal"
    "end signal ${signal}")
endforeach()

# Standard input named as the script while it is closed, by any of its
# names: said so, not played as the empty stream that holds its place.
foreach(name /dev/stdin /dev/fd/0 /proc/self/fd/0 /proc/thread-self/fd/0 /proc/self/fd/../fd/0)
  run(sh -c "exec \"$0\" --input ${name} <&-" "${CAPTURE}")
  expect_eq("${rc}" "2" "closed standard input as ${name}: exit status")
  expect_one_line("${err}"
    "zentorix-capture: --input: cannot read ${name}: standard input is closed\n"
    "closed standard input as ${name}")
endforeach()

# TMPDIR set to nothing is unset, as the shell takes it: the copy of a piped
# script goes to the system's temporary folder.
run(sh -c "printf '0 1 60 260\\nend key 3\\n' | TMPDIR= \"$0\" --input /dev/stdin" "${CAPTURE}")
expect_eq("${rc}" "0" "TMPDIR empty: exit status")
expect_eq("${err}" "" "TMPDIR empty: stderr")

# The copy of a piped script kept without --frames is bounded: past 256 MiB
# the run is refused with the advice, before any file system fills. Comment
# lines of 4,000 bytes make the 256 MiB quickly.
string(REPEAT "#" 4000 padding)
run(sh -c "yes '${padding}' | TMPDIR=. \"$0\" --input /dev/stdin" "${CAPTURE}")
expect_eq("${rc}" "2" "endless piped script: exit status")
expect_one_line("${err}" "zentorix-capture: cannot keep a copy of /dev/stdin to read it again: it is longer than 256 MiB; give --frames N, which needs no end line\n"
  "endless piped script")
expect_no_leftovers()
