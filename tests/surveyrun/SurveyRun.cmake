# The survey-run fixture's store writer and the browser test that answers the survey through
# oxbrow-survey-run, killing and restarting it half-way; the live-reply browser test; the answer
# step's load benchmark on the same survey.
set(OXBROW_SURVEY_RUN_FIXTURE tests/surveyrun/SurveyRunFixture.cpp tests/support/FakeItemPage.cpp
                              tests/support/FakeTextMetrics.cpp)
oxbrow_add_browser_test(NAME survey_run_browser
                        SCRIPT tests/surveyrun/survey_run_browser_test.py
                        WRITER tests/surveyrun/survey_run_store_writer.cpp ${OXBROW_SURVEY_RUN_FIXTURE}
                        ARGS --run $<TARGET_FILE:oxbrow-survey-run>)
add_dependencies(survey_run_browser_writer oxbrow-survey-run)
# The survey-run survey in each of its stored forms (current, before model version 610, version
# 100), answered to the end in each of its languages.
oxbrow_add_browser_test(NAME survey_languages_browser
                        SCRIPT tests/surveyrun/survey_languages_browser_test.py
                        ARGS --writer $<TARGET_FILE:survey_run_browser_writer> --run $<TARGET_FILE:oxbrow-survey-run>)
# The live page reply in the browser, on the live-reply survey of the same store writer.
oxbrow_add_browser_test(NAME live_reply_browser
                        SCRIPT tests/surveyrun/live_reply_browser_test.py
                        ARGS --writer $<TARGET_FILE:survey_run_browser_writer> --run $<TARGET_FILE:oxbrow-survey-run>)
# A respondent's texts shown back (merge fields, live reply, printable document, long answers), on
# the respondent-text survey of the same store writer.
oxbrow_add_browser_test(NAME page_text_browser
                        SCRIPT tests/surveyrun/page_text_browser_test.py
                        ARGS --writer $<TARGET_FILE:survey_run_browser_writer> --run $<TARGET_FILE:oxbrow-survey-run>)
# Typed answers at their length limit, posted with "print" and echoed by the live reply, on the
# same survey.
oxbrow_add_browser_test(NAME typed_text_browser
                        SCRIPT tests/surveyrun/typed_text_browser_test.py
                        ARGS --writer $<TARGET_FILE:survey_run_browser_writer> --run $<TARGET_FILE:oxbrow-survey-run>)
if(TARGET bench_answer_step)
  target_sources(bench_answer_step PRIVATE ${OXBROW_SURVEY_RUN_FIXTURE} tests/support/RawHttp.cpp)
  target_link_libraries(bench_answer_step PRIVATE oxbrow_client)
endif()
# Widgets of both script libraries on one page (drag-and-drop, slider, stars, select2): live, in the
# printable document, stored; on the mixed-widget survey of the same store writer.
oxbrow_add_browser_test(NAME mixed_widgets_browser
                        SCRIPT tests/surveyrun/mixed_widgets_browser_test.py
                        ARGS --writer $<TARGET_FILE:survey_run_browser_writer> --run $<TARGET_FILE:oxbrow-survey-run>)
# A file uploaded while the browser holds the upload to a slow, steady rate, through a server that
# judges a body over short spans, on the same survey.
oxbrow_add_browser_test(NAME slow_upload_browser
                        SCRIPT tests/surveyrun/slow_upload_browser_test.py
                        ARGS --writer $<TARGET_FILE:survey_run_browser_writer> --run $<TARGET_FILE:oxbrow-survey-run>)
