"""A page of answer items in headless Chromium: every input carries the form name under which the
answer step reads it, the inputs work, the form posts them under those names, and the console
stays free of errors.

Run by CTest through the browser harness (tests/browser)."""

import os
import sys
import tempfile
import urllib.parse

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import BrowserSession, run, write_pages  # noqa: E402
from served_items import page_document  # noqa: E402

# Control name -> (element kind, how many)
EXPECTED = {
    "TSingleChoiceAnswerItemX3_": ("radio", 2),
    "TTextBoxItemX3_9": ("text", 1),
    "TMultipleChoiceAnswerItemX4_": ("checkbox", 3),
    "TTextBoxItemX5_15": ("textarea", 1),
    "TTextBoxItemX6_16": ("text", 1),
    "TComboBoxItemX8_20": ("select-one", 1),
    "TComboBoxForSCCQIItemX10_25": ("select-one", 1),
    "TButtonItemX0": ("image", 1),
    "TButtonItemX1": ("image", 1),
    "TButtonItemX2": ("image", 1),
}


def main(args):
    with tempfile.TemporaryDirectory(prefix="oxbrow-item-pages-") as pages:
        write_pages(args, pages)
        with open(os.path.join(pages, "page-body.html"), encoding="utf-8") as f:
            body = f.read()
        with open(os.path.join(pages, "page-style.css"), encoding="utf-8") as f:
            css = f.read()
    files = {
        "page.html": page_document(body, css),
        "posted.html": "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Posted</title></head>"
        "<body>posted</body></html>",
    }
    with BrowserSession(files=files) as browser:
        browser.open("page.html")
        for name, (kind, count) in EXPECTED.items():
            found = browser.script(
                "return Array.from(document.getElementsByName(arguments[0])).map(e => e.type);", name)
            browser.expect_equal(found, [kind] * count, "inputs named " + name)
        browser.expect_equal(
            browser.script("return document.querySelectorAll('[name]').length;"),
            sum(count for _, count in EXPECTED.values()),
            "named controls on the page")
        # The labels the radio buttons point at exist.
        browser.expect(browser.script(
            "return document.getElementById('ML_301') !== null && "
            "document.getElementById('Id_3_7').getAttribute('aria-labelledby') === 'ML_301';"),
            "radio 7 is labelled by its text")

        browser.driver.find_element(By.ID, "Id_3_8").click()
        browser.driver.find_element(By.ID, "Id_4_11").click()
        browser.driver.find_element(By.ID, "Id_4_13").click()
        browser.expect(not browser.script("return document.getElementById('Id_4_11').checked;"),
                       "the exclusive check box unchecks the others")
        browser.driver.find_element(By.ID, "Id_5_15").send_keys("many\nlines")
        browser.driver.find_element(By.ID, "Id_6_16").send_keys("one line\n")
        browser.expect(browser.script("return location.pathname.endsWith('page.html');"),
                       "Enter in a one-line box does not post the page")
        browser.script("document.getElementById('Id_8_20').selectedIndex = 2;")
        browser.expect(browser.script("return calls.indexOf('CheckAnswer') >= 0 && "
                                      "calls.indexOf('CheckAnswerLite') >= 0;"),
                       "the choice inputs call the page's answer checks")

        browser.driver.find_element(By.NAME, "TButtonItemX1").click()
        browser.script("return document.readyState;")
        posted = urllib.parse.parse_qs(urllib.parse.urlparse(browser.driver.current_url).query,
                                       keep_blank_values=True)
        browser.expect_equal(posted.get("TSingleChoiceAnswerItemX3_"), ["8"], "posted radio")
        browser.expect_equal(posted.get("TMultipleChoiceAnswerItemX4_"), ["13"], "posted check boxes")
        browser.expect_equal(posted.get("TTextBoxItemX5_15"), ["many\r\nlines"], "posted text area")
        browser.expect_equal(posted.get("TTextBoxItemX6_16"), ["one line"], "posted text box")
        browser.expect_equal(posted.get("TComboBoxItemX8_20"), ["Green & <blue>"], "posted combo box")
        browser.expect("TButtonItemX1.x" in posted, "the clicked button posts its click field")


if __name__ == "__main__":
    run(main)
