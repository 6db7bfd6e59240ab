# The client program end to end: logged in through its windows, synchronised with the
# survey-server double, a respondent's survey answered in its survey window, killed and started
# again (tests/client/client_survey_test.py). The seeder writes the office's side to the double.
add_executable(client_survey_seeder tests/client/client_survey_seeder.cpp ${OXBROW_SURVEY_RUN_FIXTURE})
target_link_libraries(client_survey_seeder PRIVATE oxbrow_core)
add_test(NAME client_survey
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/client/client_survey_test.py
          --source-dir ${CMAKE_SOURCE_DIR} --build-dir ${CMAKE_BINARY_DIR} --program $<TARGET_FILE:oxbrow>
          --seeder $<TARGET_FILE:client_survey_seeder>)
set_tests_properties(client_survey PROPERTIES TIMEOUT 600 LABELS client
  ENVIRONMENT "${OXBROW_TEST_ENV};PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/client;PYTHONDONTWRITEBYTECODE=1")
# The survey in each of its stored forms (current, before model version 610, version 100), answered
# to the end in the survey window by a respondent of each of its languages
# (tests/client/client_languages_test.py).
add_test(NAME client_languages
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/client/client_languages_test.py
          --source-dir ${CMAKE_SOURCE_DIR} --build-dir ${CMAKE_BINARY_DIR} --program $<TARGET_FILE:oxbrow>
          --seeder $<TARGET_FILE:client_survey_seeder>)
set_tests_properties(client_languages PROPERTIES TIMEOUT 900 LABELS client
  ENVIRONMENT "${OXBROW_TEST_ENV};PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/client;PYTHONDONTWRITEBYTECODE=1")
# The README's try-it command (scripts/try-demo) with the programs of this build: the double seeded
# with the demo account, the client pointed at it and driven through its first page.
add_test(NAME client_try_demo
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/client/try_demo_test.py
          --source-dir ${CMAKE_SOURCE_DIR} --build-dir ${CMAKE_BINARY_DIR})
set_tests_properties(client_try_demo PROPERTIES TIMEOUT 600 LABELS client
  ENVIRONMENT "${OXBROW_TEST_ENV};PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/client;PYTHONDONTWRITEBYTECODE=1")

# The client program's windows: the start-up with an unusable store, whole status-list headers and
# the interface-language command (tests/client/client_windows_test.py).
add_test(NAME client_windows_program
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/client/client_windows_test.py
          --source-dir ${CMAKE_SOURCE_DIR} --build-dir ${CMAKE_BINARY_DIR} --program $<TARGET_FILE:oxbrow>)
set_tests_properties(client_windows_program PROPERTIES TIMEOUT 600 LABELS client
  ENVIRONMENT "${OXBROW_TEST_ENV};PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/client;PYTHONDONTWRITEBYTECODE=1")

# Answers given in the client program survive its kill, with the survey window open and after
# closing it: the next start sends them, uploaded file included (tests/client/client_answer_kill_test.py).
add_test(NAME client_answer_kill
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/client/client_answer_kill_test.py
          --source-dir ${CMAKE_SOURCE_DIR} --build-dir ${CMAKE_BINARY_DIR} --program $<TARGET_FILE:oxbrow>
          --seeder $<TARGET_FILE:client_survey_seeder>)
set_tests_properties(client_answer_kill PROPERTIES TIMEOUT 600 LABELS client
  ENVIRONMENT "${OXBROW_TEST_ENV};PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/client;PYTHONDONTWRITEBYTECODE=1")
# The same, as a soak: pages with uploads answered and synchronised through the fault proxy, the
# client killed at random moments and started again (tests/client/client_answer_soak_test.py).
add_test(NAME client_answer_soak
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/client/client_answer_soak_test.py
          --source-dir ${CMAKE_SOURCE_DIR} --build-dir ${CMAKE_BINARY_DIR} --program $<TARGET_FILE:oxbrow>
          --seeder $<TARGET_FILE:client_survey_seeder>)
set_tests_properties(client_answer_soak PROPERTIES TIMEOUT 600 LABELS "client;soak"
  ENVIRONMENT "${OXBROW_TEST_ENV};PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/client;PYTHONDONTWRITEBYTECODE=1")
# The survey window says why a page comes back (a check without a message of its own, the upload
# limit, a store that cannot be written), in French (tests/client/client_page_messages_test.py).
add_test(NAME client_page_messages
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/client/client_page_messages_test.py
          --source-dir ${CMAKE_SOURCE_DIR} --build-dir ${CMAKE_BINARY_DIR} --program $<TARGET_FILE:oxbrow>
          --seeder $<TARGET_FILE:client_survey_seeder>)
set_tests_properties(client_page_messages PROPERTIES TIMEOUT 600 LABELS client
  ENVIRONMENT "${OXBROW_TEST_ENV};PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/client;PYTHONDONTWRITEBYTECODE=1")
# A status file damaged between two starts: the account opens, the client says so in the interface
# language, and the next synchronisation sends the unsent answers and loads the statuses again
# (tests/client/client_status_file_test.py).
add_test(NAME client_status_file
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/client/client_status_file_test.py
          --source-dir ${CMAKE_SOURCE_DIR} --build-dir ${CMAKE_BINARY_DIR} --program $<TARGET_FILE:oxbrow>
          --seeder $<TARGET_FILE:client_survey_seeder>)
set_tests_properties(client_status_file PROPERTIES TIMEOUT 600 LABELS client
  ENVIRONMENT "${OXBROW_TEST_ENV};PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/client;PYTHONDONTWRITEBYTECODE=1")

# The client installed (cmake --install, the prefix made read-only) and run by an ordinary user; its
# folders and files closed to a second local user; the on-screen keyboard of touch mode; the closing
# beside a server that never answers (tests/client/client_install_test.py).
add_test(NAME client_install
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/client/client_install_test.py
          --source-dir ${CMAKE_SOURCE_DIR} --build-dir ${CMAKE_BINARY_DIR} --program $<TARGET_FILE:oxbrow>
          --seeder $<TARGET_FILE:client_survey_seeder>)
set_tests_properties(client_install PROPERTIES TIMEOUT 900 LABELS client
  ENVIRONMENT "${OXBROW_TEST_ENV};PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/client;PYTHONDONTWRITEBYTECODE=1")
