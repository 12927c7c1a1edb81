# A 3-frame run's trace: both initialisations, then three frames of clear,
# page number and flip on alternating pages, then the close.
include(${CMAKE_CURRENT_LIST_DIR}/runner_common.cmake)

capture(--frames 3 --trace t.txt)
expect_eq("${rc}" "0" "exit status")
expect_eq("${out}" "Erste Zentorix-Demo\n" "console")
expect_eq("${err}" "" "stderr")
expect_no_leftovers()

file(STRINGS "${WORK}/t.txt" lines)
list(LENGTH lines count)
if(count LESS 9)
  message(FATAL_ERROR "trace too short: ${count} lines")
endif()

list(SUBLIST lines 0 8 start)
list(JOIN start "\n" start)
expect_eq("${start}" [[InitGraph 0 0 "" 9 2
GraphResult 0
SetBkColor 0
ClearDevice
InitGraph 3 1 "" 3 1
GraphResult 0
SetActivePage 1
SetVisualPage 0]] "the two initialisations and the page set-up")

# The frame skeleton; the scene's own drawing calls in between are left out.
list(SUBLIST lines 8 -1 rest)
list(FILTER rest INCLUDE REGEX "^(InitGraph|ClearDevice|OutTextXY|SetActivePage|SetVisualPage|OutPortW|CloseGraph)")
list(JOIN rest "\n" rest)
expect_eq("${rest}" [[ClearDevice
OutTextXY 0 0 "0"
SetActivePage 0
OutPortW 03D4 800C
ClearDevice
OutTextXY 0 0 "1"
SetActivePage 1
OutPortW 03D4 000C
ClearDevice
OutTextXY 0 0 "0"
SetActivePage 0
OutPortW 03D4 800C
CloseGraph]] "three frames on alternating pages")

list(GET lines -1 last)
expect_eq("${last}" "CloseGraph" "the last call")
