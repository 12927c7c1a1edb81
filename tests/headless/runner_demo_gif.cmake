# docs/demo.gif is what its one runner command makes of docs/demo-anim.mouse,
# byte for byte, and small enough for the README (2 MB at most).
include(${CMAKE_CURRENT_LIST_DIR}/runner_common.cmake)

capture(--input "${SOURCE}/docs/demo-anim.mouse" --gif demo.gif)
expect_eq("${rc}" "0" "exit status")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/demo.gif" "${SOURCE}/docs/demo.gif"
  RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(SEND_ERROR "docs/demo.gif is not what the runner makes now; make it again with\n"
    "  zentorix-capture --input docs/demo-anim.mouse --gif docs/demo.gif")
endif()
file(SIZE "${SOURCE}/docs/demo.gif" size)
if(size GREATER 2097152)
  message(SEND_ERROR "docs/demo.gif is ${size} bytes, over 2 MB")
endif()
