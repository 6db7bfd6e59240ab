# Synchronisation under cut requests, cut and truncated replies, delays and killed clients,
# against the survey-server double through a fault-injecting proxy (tests/soak/). The driver runs
# the client's account commands without windows.
add_executable(sync_soak_driver tests/soak/sync_soak_driver.cpp)
target_link_libraries(sync_soak_driver PRIVATE oxbrow_client oxbrow_core)
add_test(NAME sync_soak
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/soak/sync_soak_test.py
          --source-dir ${CMAKE_SOURCE_DIR} --build-dir ${CMAKE_BINARY_DIR} --driver $<TARGET_FILE:sync_soak_driver>)
set_tests_properties(sync_soak PROPERTIES TIMEOUT 240 LABELS soak
  ENVIRONMENT "${OXBROW_TEST_ENV};PYTHONDONTWRITEBYTECODE=1")
