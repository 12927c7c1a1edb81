# Shared by the runner checks and zentorix-demo's (cmake -P): runs the program
# in a fresh work directory with an empty standard input, and compares what it
# did.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/stdin.txt" "")

# run(COMMAND ARGS...): the command in the work directory on the empty
# standard input; sets rc, out and err in the caller.
function(run)
  execute_process(COMMAND ${ARGN}
    WORKING_DIRECTORY "${WORK}"
    INPUT_FILE "${WORK}/stdin.txt"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
  string(REPLACE "\r\n" "\n" output "${output}")
  string(REPLACE "\r\n" "\n" error "${error}")
  set(rc "${result}" PARENT_SCOPE)
  set(out "${output}" PARENT_SCOPE)
  set(err "${error}" PARENT_SCOPE)
endfunction()

# capture(ARGS...): zentorix-capture, as run().
function(capture)
  run("${CAPTURE}" ${ARGN})
  return(PROPAGATE rc out err)
endfunction()

# split_case(CASE ARGS TEXT): a table's case "ARG,ARG,...::TEXT" as the list
# of arguments in ARGS and the text in TEXT.
function(split_case case args_var text_var)
  string(FIND "${case}" "::" split)
  string(SUBSTRING "${case}" 0 ${split} args)
  math(EXPR from "${split} + 2")
  string(SUBSTRING "${case}" ${from} -1 text)
  string(REPLACE "," ";" args "${args}")
  set(${args_var} "${args}" PARENT_SCOPE)
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

function(expect_eq actual expected what)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(SEND_ERROR "${what}:\n  expected [${expected}]\n  got      [${actual}]")
  endif()
endfunction()

# After `NAME --version` (rc, out and err set): exit 0, nothing on stderr,
# and "NAME (Zentorix) VERSION" first, the project's version.
function(expect_version name)
  expect_eq("${rc}" "0" "${name} --version: exit status")
  expect_eq("${err}" "" "${name} --version: stderr")
  string(REGEX MATCH "^[^\n]*\n" first "${out}")
  expect_eq("${first}" "${name} (Zentorix) ${VERSION}\n" "${name} --version: its first line")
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
  file(GLOB_RECURSE leftovers "${WORK}/.zentorix-new.*")
  if(leftovers)
    message(SEND_ERROR "temporary files left behind: ${leftovers}")
  endif()
endfunction()
