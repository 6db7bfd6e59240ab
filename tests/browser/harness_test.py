"""Checks the browser harness itself: pages are served, the DOM is driven, and console errors
are caught (a harness that missed them would let every page test pass on a broken script)."""

from selenium.webdriver.common.by import By

from harness import BrowserSession, BrowserTestFailure, run

PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><script src="lib.js"></script></head>
<body><p id="label" onclick="flip()">é</p><span id="state">off</span></body></html>
"""
LIB = "function flip() { document.getElementById('state').textContent = 'on'; }\n"
BROKEN = """<!DOCTYPE html><html><head><script>notDefinedAnywhere();</script></head><body></body></html>"""


def main(args):
    with BrowserSession(files={"page.html": PAGE, "sub/lib.js": LIB, "lib.js": LIB}) as browser:
        browser.open("page.html")
        browser.expect_equal(browser.driver.find_element(By.ID, "label").text, "\u00e9", "UTF-8 page text")
        browser.driver.find_element(By.ID, "label").click()
        browser.expect_equal(browser.script("return document.getElementById('state').textContent"), "on",
                             "click runs the served script")
        browser.expect(browser.url("x").startswith("http://127.0.0.1:"), "served on the loopback address")

        browser.write_file("broken.html", BROKEN)
        browser.open("broken.html")
        errors = browser.console_errors()
        browser.expect(any("notDefinedAnywhere" in e["message"] for e in errors), "a script error is reported")
        try:
            browser.assert_no_console_errors()
            browser.expect(False, "assert_no_console_errors raises on an error")
        except BrowserTestFailure:
            pass
        browser.console.clear()  # the error above was wanted

        browser.open("missing.html")
        browser.expect(len(browser.console_errors()) > 0, "a missing file (404) is reported")
        browser.console.clear()


if __name__ == "__main__":
    run(main)
