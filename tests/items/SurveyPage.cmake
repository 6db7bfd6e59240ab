# A whole survey page from the page item: parsed as HTML5 and driven in headless Chromium, both in
# one test; the same page is the fixture of the page benchmark.
oxbrow_add_browser_test(NAME survey_page_browser
                        SCRIPT tests/items/survey_page_browser_test.py
                        WRITER tests/items/survey_page_writer.cpp tests/items/SurveyPageFixture.cpp
                               tests/support/FakeItemPage.cpp tests/support/FakeTextMetrics.cpp)
if(TARGET bench_pages)
  target_sources(bench_pages PRIVATE tests/items/SurveyPageFixture.cpp tests/support/FakeItemPage.cpp
                                     tests/support/FakeTextMetrics.cpp)
endif()
