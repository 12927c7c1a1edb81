# Shared by the runner checks (cmake -P): runs zentorix-capture in a fresh work
# directory with an empty standard input, and compares what it did.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/stdin.txt" "")

# capture(ARGS...): sets rc, out and err in the caller.
function(capture)
  execute_process(COMMAND "${CAPTURE}" ${ARGN}
    WORKING_DIRECTORY "${WORK}"
    INPUT_FILE "${WORK}/stdin.txt"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
  string(REPLACE "\r\n" "\n" output "${output}")
  string(REPLACE "\r\n" "\n" error "${error}")
  set(rc "${result}" PARENT_SCOPE)
  set(out "${output}" PARENT_SCOPE)
  set(err "${error}" PARENT_SCOPE)
endfunction()

function(expect_eq actual expected what)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(SEND_ERROR "${what}:\n  expected [${expected}]\n  got      [${actual}]")
  endif()
endfunction()

# The text is exactly one line that begins with `prefix`.
function(expect_one_line text prefix what)
  string(FIND "${text}" "${prefix}" at)
  string(REGEX MATCHALL "\n" ends "${text}")
  list(LENGTH ends lines)
  string(REGEX MATCH "\n$" last "${text}")
  if(NOT at EQUAL 0 OR NOT lines EQUAL 1 OR last STREQUAL "")
    message(SEND_ERROR "${what}: expected one line starting [${prefix}], got [${text}]")
  endif()
endfunction()

function(expect_absent path what)
  if(EXISTS "${path}")
    message(SEND_ERROR "${what}: ${path} should not exist")
  endif()
endfunction()

# No temporary output file is left anywhere in the work directory.
function(expect_no_leftovers)
  file(GLOB_RECURSE leftovers "${WORK}/.zt*")
  if(leftovers)
    message(SEND_ERROR "temporary files left behind: ${leftovers}")
  endif()
endfunction()
