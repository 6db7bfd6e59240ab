# Real-browser tests: a Python script (tests/browser/harness.py) drives headless Chromium.
#
#   oxbrow_add_browser_test(NAME <name> SCRIPT <script.py>
#                           [WRITER <source.cpp>...] [ARGS <arg>...])
#
# Registers the CTest test <name>, which runs
#   /usr/bin/python3 <script.py> --source-dir <source> --build-dir <build> [--writer <program>] <args>
# WRITER builds a small program linked with oxbrow_core (target <name>_writer) that the script
# runs to write the pages it loads. The harness module is found through PYTHONPATH.
set(OXBROW_BROWSER_PYTHON /usr/bin/python3)

function(oxbrow_add_browser_test)
  cmake_parse_arguments(BT "" "NAME;SCRIPT" "WRITER;ARGS" ${ARGN})
  if(NOT BT_NAME OR NOT BT_SCRIPT)
    message(FATAL_ERROR "oxbrow_add_browser_test: NAME and SCRIPT are required")
  endif()
  get_filename_component(script ${BT_SCRIPT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(command ${OXBROW_BROWSER_PYTHON} ${script}
      --source-dir ${CMAKE_SOURCE_DIR} --build-dir ${CMAKE_BINARY_DIR})
  if(BT_WRITER)
    add_executable(${BT_NAME}_writer ${BT_WRITER})
    target_link_libraries(${BT_NAME}_writer PRIVATE oxbrow_core)
    list(APPEND command --writer $<TARGET_FILE:${BT_NAME}_writer>)
  endif()
  add_test(NAME ${BT_NAME} COMMAND ${command} ${BT_ARGS})
  set_tests_properties(${BT_NAME} PROPERTIES
    LABELS browser
    TIMEOUT 300
    ENVIRONMENT "${OXBROW_TEST_ENV};PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/browser;PYTHONDONTWRITEBYTECODE=1")
endfunction()
