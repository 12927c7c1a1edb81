# The Windows programs' resources: the demo's icon in six sizes (put
# together here with ImageMagick from the desktop icons, packaging/icons), the version
# information and the application manifest, from the templates in
# packaging/windows. zentorix_windows_resources(TARGET DESCRIPTION) gives
# them to TARGET.
set(ZENTORIX_ICON_SIZES 256 128 64 48 32 16)
set(ZENTORIX_ICON "${CMAKE_BINARY_DIR}/windows/zentorix-demo.ico")
set(_icon_pngs "")
foreach(size IN LISTS ZENTORIX_ICON_SIZES)
  list(APPEND _icon_pngs "${PROJECT_SOURCE_DIR}/packaging/icons/zentorix-demo-${size}.png")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_icon_pngs}
  "${PROJECT_SOURCE_DIR}/LICENSE")
find_program(ZENTORIX_CONVERT convert REQUIRED)
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/windows")
# Each size as drawn (packaging/make-icons.sh): 16 pixels, for the title bar
# and small lists, drawn for that size.
execute_process(
  COMMAND "${ZENTORIX_CONVERT}" ${_icon_pngs} "${ZENTORIX_ICON}"
  RESULT_VARIABLE _icon_status)
if(NOT _icon_status EQUAL 0)
  message(FATAL_ERROR "ImageMagick could not make ${ZENTORIX_ICON}")
endif()

# The copyright line, as LICENSE says it.
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" _copyright REGEX "^Copyright ")
string(REPLACE "\"" "" ZENTORIX_COPYRIGHT "${_copyright}")

function(zentorix_windows_resources target description)
  set(RC_NAME "${target}")
  set(RC_DESCRIPTION "${description}")
  set(RC_ICON "${ZENTORIX_ICON}")
  set(RC_COPYRIGHT "${ZENTORIX_COPYRIGHT}")
  set(RC_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(RC_VERSION_DOTS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(RC_MANIFEST "${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest")
  configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in" "${RC_MANIFEST}" @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in"
    "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc" @ONLY)
  target_sources(${target} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${target}.rc" PROPERTIES
    OBJECT_DEPENDS "${ZENTORIX_ICON};${RC_MANIFEST}")
endfunction()
