# The page items checked outside the unit tests: a page of answer items in headless Chromium (the
# browser harness), and every HTML fragment they write parsed as HTML5 (python3-html5lib), both
# from the pages that one writer program makes.
oxbrow_add_browser_test(NAME item_page_browser
                        SCRIPT tests/items/item_page_browser_test.py
                        WRITER tests/items/item_pages_writer.cpp tests/support/FakeItemPage.cpp
                               tests/support/FakeTextMetrics.cpp)
add_test(NAME item_html_parse
  COMMAND ${OXBROW_BROWSER_PYTHON} ${CMAKE_SOURCE_DIR}/tests/items/item_html_parse_test.py
          --writer $<TARGET_FILE:item_page_browser_writer>)
set_tests_properties(item_html_parse PROPERTIES
  TIMEOUT 300
  ENVIRONMENT "${OXBROW_TEST_ENV};PYTHONDONTWRITEBYTECODE=1")
