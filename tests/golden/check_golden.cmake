# Runs zentorix-capture with a mouse script and compares its trace with the
# expected one.
#
# How arm.trace was checked. Frame 2 draws the arm at 90, -90 and 30 degrees
# with the start-up camera (observer (0, 0, 150), distance 1500, no turn):
#   - the joints: link 1 from (0, 60) to (0, 179), link 2 to (0, 80), link 3 to
#     (25, 94) give PutPixel 320 265, 320 146, 320 245 and 345 231, each first
#     in 4 and then in 10, both eyes on the same pixel;
#   - link 1's first cross edge, (-17, 20, 43) to (-17, -20, 43), gives
#     Line 303 281 303 283 in 4 and Line 305 280 301 283 in 2 (worked out
#     apart from the program, from the projection's formulas);
#   - the box's first edge, (-100, 100, 0) to (-135, 100, 0), gives
#     Line 226 316 193 316 in 4;
#   - each frame: ClearDevice, OutTextXY 0 0 with the shown page, 72 segments
#     and 6 points, SetActivePage and OutPortW 03D4 800C / 000C alternating;
#     the second frame's page number follows SetColor 10.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/stdin.txt" "")
execute_process(COMMAND "${CAPTURE}" --frames ${FRAMES} --input "${SCRIPT}" --trace "${WORK}/got.trace"
  INPUT_FILE "${WORK}/stdin.txt" RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zentorix-capture exited with ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files --ignore-eol "${EXPECTED}" "${WORK}/got.trace"
  RESULT_VARIABLE differs)
if(differs)
  execute_process(COMMAND diff -u "${EXPECTED}" "${WORK}/got.trace" OUTPUT_VARIABLE diff ERROR_QUIET)
  message(FATAL_ERROR "the trace differs from ${EXPECTED}:\n${diff}")
endif()
