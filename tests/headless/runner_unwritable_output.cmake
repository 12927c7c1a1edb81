# Output that cannot be written: one line naming the option and the file,
# exit 3, and no partial file left behind.
include(${CMAKE_CURRENT_LIST_DIR}/runner_common.cmake)

file(WRITE "${WORK}/ro.txt" "keep")
file(CHMOD "${WORK}/ro.txt" PERMISSIONS OWNER_READ GROUP_READ)
file(MAKE_DIRECTORY "${WORK}/dir")

# Refused before the program starts.
foreach(case "--trace;missing/t.txt" "--png;missing/p.png" "--trace;ro.txt" "--png;ro.txt"
        "--trace;dir")
  list(GET case 0 option)
  list(GET case 1 file)
  capture(${option} ${file})
  expect_eq("${rc}" "3" "${option} ${file}: exit status")
  expect_eq("${out}" "" "${option} ${file}: the program must not start")
  expect_one_line("${err}" "zentorix-capture: ${option}: " "${option} ${file}")
endforeach()
file(READ "${WORK}/ro.txt" kept)
expect_eq("${kept}" "keep" "read-only file")

# A full disk shows when the file is written out, after the run.
if(EXISTS /dev/full)
  foreach(option --trace --png)
    capture(--frames 2 ${option} /dev/full)
    expect_eq("${rc}" "3" "${option} /dev/full: exit status")
    expect_eq("${out}" "Erste Zentorix-Demo\n" "${option} /dev/full: console")
    expect_one_line("${err}" "zentorix-capture: ${option}: cannot write /dev/full: "
      "${option} /dev/full")
  endforeach()
  # The other file of the same run is still written whole.
  capture(--frames 2 --trace /dev/full --png ok.png)
  expect_eq("${rc}" "3" "mixed: exit status")
  if(NOT EXISTS "${WORK}/ok.png")
    message(SEND_ERROR "mixed: ok.png should be written")
  endif()
endif()

file(CHMOD "${WORK}/ro.txt" PERMISSIONS OWNER_READ OWNER_WRITE)
expect_no_leftovers()
