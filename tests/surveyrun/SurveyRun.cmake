# The survey-run fixture's store writer and the browser test that answers the survey through
# oxbrow-survey-run, killing and restarting it half-way.
oxbrow_add_browser_test(NAME survey_run_browser
                        SCRIPT tests/surveyrun/survey_run_browser_test.py
                        WRITER tests/surveyrun/survey_run_store_writer.cpp tests/support/FakeItemPage.cpp
                               tests/support/FakeTextMetrics.cpp
                        ARGS --run $<TARGET_FILE:oxbrow-survey-run>)
add_dependencies(survey_run_browser_writer oxbrow-survey-run)
