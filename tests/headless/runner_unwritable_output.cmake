# Output that cannot be written: one line naming the option and the file,
# exit 3, and no partial file left behind; a file that was there before is
# left as it was.
# The small tmpfs of an earlier run that stopped half-way are taken away first.
execute_process(COMMAND umount "${WORK}/tiny" OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND umount "${WORK}/rewrite" OUTPUT_QUIET ERROR_QUIET)
include(${CMAKE_CURRENT_LIST_DIR}/runner_common.cmake)

file(WRITE "${WORK}/ro.txt" "keep")
file(CHMOD "${WORK}/ro.txt" PERMISSIONS OWNER_READ GROUP_READ)
file(MAKE_DIRECTORY "${WORK}/dir")

# Refused before the program starts.
foreach(case "--trace;missing/t.txt" "--png;missing/p.png" "--trace;ro.txt" "--png;ro.txt"
        "--trace;dir" "--png;dir" "--gif;missing/g.gif" "--gif;ro.txt")
  list(GET case 0 option)
  list(GET case 1 file)
  capture(${option} ${file})
  expect_eq("${rc}" "3" "${option} ${file}: exit status")
  expect_eq("${out}" "" "${option} ${file}: the program must not start")
  expect_one_line("${err}" "zentorix-capture: ${option}: " "${option} ${file}")
endforeach()
file(READ "${WORK}/ro.txt" kept)
expect_eq("${kept}" "keep" "read-only file")

# A full disk: the trace's failure, with no other output, ends the run within
# a frame or so (a run of 10^12 frames would not end otherwise), the
# picture's when it is written.
if(EXISTS /dev/full)
  capture(--frames 1000000000000 --trace /dev/full)
  expect_eq("${rc}" "3" "--trace /dev/full, endless run: exit status")
  expect_one_line("${err}" "zentorix-capture: --trace: cannot write /dev/full: No space left"
    "--trace /dev/full, endless run")
  foreach(option --trace --png --gif)
    capture(--frames 2 ${option} /dev/full)
    expect_eq("${rc}" "3" "${option} /dev/full: exit status")
    expect_eq("${out}" "Erste Zentorix-Demo\n" "${option} /dev/full: console")
    expect_one_line("${err}" "zentorix-capture: ${option}: cannot write /dev/full: "
      "${option} /dev/full")
  endforeach()
  # One output's failure is its own: the others are what a run without it
  # writes (they were the page of the frame at which the failure came), and
  # one line names the failed output alone.
  capture(--frames 40 --trace alone.trace --png alone.png --gif alone.gif)
  expect_eq("${rc}" "0" "the outputs alone: exit status")
  foreach(failing trace png gif)
    set(args "")
    foreach(kind trace png gif)
      if(kind STREQUAL failing)
        list(APPEND args --${kind} /dev/full)
      else()
        list(APPEND args --${kind} ok.${kind})
      endif()
    endforeach()
    capture(--frames 40 ${args})
    expect_eq("${rc}" "3" "--${failing} /dev/full among others: exit status")
    expect_one_line("${err}" "zentorix-capture: --${failing}: cannot write /dev/full: "
      "--${failing} /dev/full among others")
    foreach(kind trace png gif)
      if(NOT kind STREQUAL failing)
        file(SHA256 "${WORK}/ok.${kind}" got)
        file(SHA256 "${WORK}/alone.${kind}" want)
        expect_eq("${got}" "${want}" "--${failing} /dev/full among others: ok.${kind}")
        file(REMOVE "${WORK}/ok.${kind}")
      endif()
    endforeach()
  endforeach()
endif()

# A directory no one may write into: the temporary file cannot be made. Where
# permissions do not bind (root), the case cannot be made and is left out.
file(MAKE_DIRECTORY "${WORK}/ro_dir")
file(CHMOD "${WORK}/ro_dir" PERMISSIONS OWNER_READ OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
execute_process(COMMAND ${CMAKE_COMMAND} -E touch "${WORK}/ro_dir/probe"
  RESULT_VARIABLE writable OUTPUT_QUIET ERROR_QUIET)
if(writable EQUAL 0)
  message(STATUS "read-only directory: permissions do not bind here; left out")
else()
  foreach(option --trace --png)
    capture(--frames 2 ${option} ro_dir/out)
    expect_eq("${rc}" "3" "${option} ro_dir/out: exit status")
    expect_eq("${out}" "" "${option} ro_dir/out: the program must not start")
    expect_one_line("${err}" "zentorix-capture: ${option}: cannot write ro_dir/out: "
      "${option} ro_dir/out")
  endforeach()
endif()
file(CHMOD "${WORK}/ro_dir" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# The disk fills while the files are written: each fails with its own line, and
# the files that were there keep their old contents.
# After a run with --trace DIR/old.trace --png DIR/old.png, both holding "old"
# before: one line for each giving `reason`, and both files as they were.
function(expect_kept_after_failure label dir reason)
  foreach(option --trace --png)
    if(option STREQUAL "--trace")
      set(file "${dir}/old.trace")
    else()
      set(file "${dir}/old.png")
    endif()
    string(FIND "${err}" "zentorix-capture: ${option}: cannot write ${file}: ${reason}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${label}: no error line for ${option} ${file}: [${err}]")
    endif()
    file(READ "${WORK}/${file}" kept)
    expect_eq("${kept}" "old" "${label}: ${file} must keep its old contents")
  endforeach()
  string(REGEX MATCHALL "\n" ends "${err}")
  list(LENGTH ends lines)
  expect_eq("${lines}" "2" "${label}: one error line for each file")
  expect_eq("${rc}" "3" "${label}: exit status")
  expect_eq("${out}" "Erste Zentorix-Demo\n" "${label}: console")
endfunction()

# A file size limit stands in for a full disk on any system: the runner
# ignores SIGXFSZ (the shell here does not), so writes past it fail with
# EFBIG. The 4 KiB limit lies inside the trace's first buffer and below the
# size of the picture.
file(MAKE_DIRECTORY "${WORK}/limited")
file(WRITE "${WORK}/limited/old.trace" "old")
file(WRITE "${WORK}/limited/old.png" "old")
execute_process(
  COMMAND sh -c "ulimit -f 4 && exec \"$0\" \"$@\"" "${CAPTURE}"
    --frames 40 --trace limited/old.trace --png limited/old.png
  WORKING_DIRECTORY "${WORK}" INPUT_FILE "${WORK}/stdin.txt"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_kept_after_failure("file size limit" limited "File too large")

# A real full disk: a 64 KiB tmpfs, with two pages left free for the trace
# (the first buffer is written in part) and none for the picture. Needs root
# and a mount that works; otherwise it is left out.
file(MAKE_DIRECTORY "${WORK}/tiny")
execute_process(COMMAND mount -t tmpfs -o size=64k,mode=0755 zentorix-tiny "${WORK}/tiny"
  RESULT_VARIABLE mounted OUTPUT_QUIET ERROR_QUIET)
if(NOT mounted EQUAL 0)
  message(STATUS "full tmpfs: cannot mount one here; left out")
else()
  file(WRITE "${WORK}/tiny/old.trace" "old")
  file(WRITE "${WORK}/tiny/old.png" "old")
  execute_process(COMMAND dd if=/dev/zero of=${WORK}/tiny/spare bs=4096 count=2
    OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND dd if=/dev/zero of=${WORK}/tiny/filler bs=4096
    OUTPUT_QUIET ERROR_QUIET)
  file(REMOVE "${WORK}/tiny/spare")
  capture(--frames 40 --trace tiny/old.trace)
  expect_eq("${rc}" "3" "full tmpfs, --trace: exit status")
  expect_one_line("${err}" "zentorix-capture: --trace: cannot write tiny/old.trace: No space left"
    "full tmpfs, --trace")
  execute_process(COMMAND dd if=/dev/zero of=${WORK}/tiny/spare bs=4096
    OUTPUT_QUIET ERROR_QUIET)
  capture(--frames 40 --trace tiny/old.trace --png tiny/old.png)
  expect_kept_after_failure("full tmpfs" tiny "No space left on device")
  file(GLOB_RECURSE leftovers "${WORK}/tiny/.zentorix-new.*")
  if(leftovers)
    message(SEND_ERROR "full tmpfs: temporary files left behind: ${leftovers}")
  endif()
  execute_process(COMMAND umount "${WORK}/tiny" RESULT_VARIABLE unmounted)
  if(NOT unmounted EQUAL 0)
    message(SEND_ERROR "full tmpfs: cannot unmount ${WORK}/tiny")
  endif()
endif()

# A file with a second hard link, on a disk without room for the new trace:
# a 256 KiB tmpfs, a 54 KB old trace, a 302 KB new one. Both names keep the
# old file whole (a rewrite in place had cut it); with room (a shorter run)
# the name given gets the complete new trace, the other keeps the old one,
# and a line said so before the run.
file(MAKE_DIRECTORY "${WORK}/rewrite")
execute_process(COMMAND mount -t tmpfs -o size=256k,mode=0755 zentorix-rewrite "${WORK}/rewrite"
  RESULT_VARIABLE mounted OUTPUT_QUIET ERROR_QUIET)
if(NOT mounted EQUAL 0)
  message(STATUS "hard link on a full tmpfs: cannot mount one here; left out")
else()
  string(REPEAT "an old line of the user's own trace, which must survive\n" 960 old)
  file(WRITE "${WORK}/rewrite/old.trace" "${old}")
  file(CREATE_LINK "${WORK}/rewrite/old.trace" "${WORK}/rewrite/link.trace")
  set(notice "zentorix-capture: --trace: rewrite/old.trace has another name (a hard link), which keeps the old contents; this name gets the new ones")
  capture(--frames 60 --trace rewrite/old.trace)
  expect_eq("${rc}" "3" "hard link on a full tmpfs: exit status")
  expect_eq("${err}"
    "${notice}\nzentorix-capture: --trace: cannot write rewrite/old.trace: No space left on device\n"
    "hard link on a full tmpfs: stderr")
  foreach(name old.trace link.trace)
    file(READ "${WORK}/rewrite/${name}" kept)
    if(NOT kept STREQUAL old)
      string(LENGTH "${kept}" size)
      message(SEND_ERROR "hard link on a full tmpfs: ${name} is no longer the old file (${size} bytes)")
    endif()
  endforeach()
  capture(--frames 10 --trace rewrite/old.trace)
  expect_eq("${rc}" "0" "hard link with room: exit status")
  expect_eq("${err}" "${notice}\n" "hard link with room: stderr")
  file(STRINGS "${WORK}/rewrite/old.trace" last)
  list(GET last -1 last)
  expect_eq("${last}" "CloseGraph" "hard link with room: the trace under the name given")
  file(READ "${WORK}/rewrite/link.trace" kept)
  if(NOT kept STREQUAL old)
    message(SEND_ERROR "hard link with room: link.trace is no longer the old file")
  endif()
  file(GLOB leftovers "${WORK}/rewrite/.zentorix-new.*")
  if(leftovers)
    message(SEND_ERROR "hard link on a full tmpfs: temporary files left behind: ${leftovers}")
  endif()
  execute_process(COMMAND umount "${WORK}/rewrite" RESULT_VARIABLE unmounted)
  if(NOT unmounted EQUAL 0)
    message(SEND_ERROR "hard link on a full tmpfs: cannot unmount ${WORK}/rewrite")
  endif()
endif()

# What another user may and may not do, run as the user nobody. Needs root to
# become nobody, and a build that nobody can reach (a checkout in root's own
# home, mode 700, is not); otherwise it is left out.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
find_program(SETPRIV setpriv)
set(reach 1)
if(uid STREQUAL "0" AND SETPRIV)
  execute_process(COMMAND ${SETPRIV} --reuid=65534 --regid=65534 --clear-groups "${CAPTURE}" --version
    RESULT_VARIABLE reach OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT uid STREQUAL "0" OR NOT SETPRIV)
  message(STATUS "other users: not root, or no setpriv; left out")
elseif(NOT reach EQUAL 0)
  message(STATUS "other users: nobody cannot reach ${CAPTURE}; left out")
else()
  # as_nobody(ARGS...): zentorix-capture --frames 2 as nobody, as run().
  function(as_nobody)
    run(${SETPRIV} --reuid=65534 --regid=65534 --clear-groups "${CAPTURE}" --frames 2 ${ARGN})
    return(PROPAGATE rc out err)
  endfunction()
  # A world-writable directory (without /tmp's sticky bit, so that renaming
  # over any file there works): root's file is still not nobody's to replace.
  file(MAKE_DIRECTORY "${WORK}/shared")
  file(CHMOD "${WORK}/shared" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_WRITE GROUP_EXECUTE WORLD_READ WORLD_WRITE WORLD_EXECUTE)
  file(WRITE "${WORK}/shared/root.trace" "root's")
  as_nobody(--trace shared/root.trace)
  expect_eq("${rc}" "3" "root's file, as nobody: exit status")
  expect_one_line("${err}" "zentorix-capture: --trace: cannot write shared/root.trace: Permission denied"
    "root's file, as nobody")
  file(READ "${WORK}/shared/root.trace" kept)
  expect_eq("${kept}" "root's" "root's file, as nobody: its contents")
  # Root's file that nobody may write, in a directory nobody may write: a
  # replacement would be nobody's file, so it is refused before the run
  # (exit 2), and stays root's and as it was.
  set(hint "; remove it first, or give /dev/stdout redirected to it to rewrite it in place")
  file(WRITE "${WORK}/shared/open.trace" "old")
  file(CHMOD "${WORK}/shared/open.trace" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ GROUP_WRITE
    WORLD_READ WORLD_WRITE)
  as_nobody(--trace shared/open.trace)
  expect_eq("${rc}" "2" "root's writable file, as nobody: exit status")
  expect_eq("${err}" "zentorix-capture: --trace: cannot replace shared/open.trace whole: it belongs to another user, and a new file would be this user's${hint}\n"
    "root's writable file, as nobody: stderr")
  file(READ "${WORK}/shared/open.trace" kept)
  expect_eq("${kept}" "old" "root's writable file, as nobody: its contents")
  # A file nobody may write in a directory nobody may not: no new file can
  # be made beside it, so it is refused too, and kept.
  file(MAKE_DIRECTORY "${WORK}/closed")
  file(WRITE "${WORK}/closed/open.trace" "old")
  file(CHMOD "${WORK}/closed/open.trace" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ GROUP_WRITE
    WORLD_READ WORLD_WRITE)
  execute_process(COMMAND chown 65534:65534 "${WORK}/closed/open.trace")
  as_nobody(--trace closed/open.trace)
  expect_eq("${rc}" "2" "writable file in a closed directory: exit status")
  expect_eq("${err}" "zentorix-capture: --trace: cannot replace closed/open.trace whole: no new file can be made in closed (Permission denied)${hint}\n"
    "writable file in a closed directory: stderr")
  file(READ "${WORK}/closed/open.trace" kept)
  expect_eq("${kept}" "old" "writable file in a closed directory: its contents")
  # A new file in that directory cannot be made: the message says so.
  as_nobody(--trace closed/new.trace)
  expect_eq("${rc}" "3" "new file in a closed directory: exit status")
  expect_one_line("${err}" "zentorix-capture: --trace: cannot write closed/new.trace: Permission denied"
    "new file in a closed directory")
  file(GLOB leftovers "${WORK}/closed/.zentorix-new.*" "${WORK}/shared/.zentorix-new.*")
  if(leftovers)
    message(SEND_ERROR "other users: temporary files left behind: ${leftovers}")
  endif()
endif()

file(CHMOD "${WORK}/ro.txt" PERMISSIONS OWNER_READ OWNER_WRITE)
expect_no_leftovers()
