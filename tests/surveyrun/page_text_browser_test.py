"""A respondent's texts shown back in headless Chromium, through oxbrow-survey-run and its local
survey server, on the respondent-text survey (tests/surveyrun/SurveyRunFixture.h, store writer
with "texts"):

  page 10: a name that reads like page tags and an image with a script, a town outside the code
           page (an accent and an emoji), a 1,500-character story in a text box and another in a
           text area; "next";
  page 20: the merge fields show the name and the town as typed, no script runs, no tag expands;
           the title and the head script's text read as written; its linked texts and pictures
           lead to their addresses as written, whether stored in the code page, marked or ASCII; the live reply ("/RMF") sets the
           same texts; a colour chosen in the select2 list; "previous" -> page 10 shows the long
           texts unchanged; "next", then the printable document ("/P") shows the texts as typed,
           its select2 list holds the colour and its scripts load without error; "finish" stores
           every answer as typed.

Run by CTest through the browser harness (tests/browser) with --writer (the store writer) and
--run (oxbrow-survey-run)."""

import os
import shutil
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import BrowserSession, run  # noqa: E402
from survey_run_browser_test import (SurveyRun, dump, extra_args, prepare_run, shown_page, submit,  # noqa: E402
                                     value, wait_loaded)

HOSTILE = "<#MLText IDML=100><img src=x onerror=\"window.injected=1\"> <#HTML_REP_URL>"
TOWN = "Tr\u00e8s-sur-Mer \U0001F600"
TITLE = "Caf\u00e9 \u2615"
STORY = " ".join("mot%04d" % i for i in range(1, 200))[:1499] + "."
MORE = " ".join("ligne%04d" % i for i in range(1, 200))[:1499] + "."


def merged(browser, question):
    """The text of the page's merge field that shows the answer to the question, and its pictures."""
    return browser.script("var e = document.querySelector('[id^=\"MF_4_0_' + arguments[0] + '_0_\"]');"
                          "return e == null ? null : [e.textContent, e.getElementsByTagName('img').length]", question)


def set_value(browser, element_id, text):
    """Types the text as a respondent's browser holds it (send_keys cannot type an emoji)."""
    browser.script("var e = document.getElementById(arguments[0]); e.value = arguments[1];", element_id, text)


def check_texts_shown(browser, where):
    browser.expect_equal(merged(browser, 1), [HOSTILE, 0], where + ": the name, as text")
    browser.expect_equal(merged(browser, 2), [TOWN, 0], where + ": the town, as typed")
    browser.expect_equal(browser.script("return window.injected === undefined"), True, where + ": no script ran")


# The addresses of the survey's links (stored in the code page, marked and in ASCII), as the page's
# anchors hold them.
LINKS = ["http://x.org/caf%C3%A9?f=cp&x=1", "http://x.org/caf%C3%A9?f=mk&x=1", "http://x.org/cafe?f=as&x=1"]


def check_links(browser, where):
    """The linked texts (markup characters read as written) and the three linked pictures, in page order."""
    anchors = browser.script("return Array.from(document.querySelectorAll('a[href]')).map(function(a) {"
                             " return [a.textContent.trim(), a.querySelector('img') != null, a.href]; })")
    texts = {t: href for t, img, href in anchors if t.startswith("Link ")}
    browser.expect_equal(texts, {'Link %d <b> & "q"' % (k + 1): LINKS[k] for k in range(3)}, where + ": linked texts")
    pictures = [href for t, img, href in anchors if img and href.startswith("http://x.org/")]
    browser.expect_equal(pictures, LINKS, where + ": linked pictures")


def main(args):
    root, data, temp = prepare_run(args, "texts")
    survey = None
    try:
        with BrowserSession() as browser:
            survey = SurveyRun(args, data, temp)
            base = survey.url[:survey.url.index("HE?")]
            browser.driver.get(survey.url)
            wait_loaded(browser)
            browser.expect_equal(shown_page(browser), 10, "first page")
            browser.expect_equal(browser.driver.title, TITLE, "title of the first page")
            set_value(browser, "Id_1_101", HOSTILE)
            set_value(browser, "Id_2_201", TOWN)
            set_value(browser, "Id_3_301", STORY)
            set_value(browser, "Id_4_401", MORE)
            submit(browser, "TButtonItemX1")
            browser.expect_equal(shown_page(browser), 20, "second page")
            check_texts_shown(browser, "second page")
            check_links(browser, "second page")
            browser.expect_equal(browser.driver.title, TITLE, "title of the second page")
            browser.expect_equal(browser.script("return window.headNote"), "\u00c9t\u00e9", "the head script's text")
            # A page with select2 but without Prototype leaves "$" to jQuery, for the designer's script.
            browser.expect_equal(browser.script("return [window.$ === window.jQuery, window.designerList]"),
                                 [True, 1], "the designer's $ script on a page without Prototype")

            # The live reply of the page, evaluated as the page does.
            post = ("var r = new XMLHttpRequest(); r.open('POST', arguments[0], false); r.send(arguments[1]); "
                    "return r.responseText;")
            reply = browser.script(post, base + "RMF?IDPage=20", "Id_5_501=-1")
            browser.expect("<img" not in reply and "<#" not in reply, "live reply: " + reply[:300])
            browser.script("var tmp; eval(arguments[0]);", reply)
            check_texts_shown(browser, "after the live reply")

            # A colour in the select2 list, then back and forth: the long texts come back unchanged.
            browser.driver.find_element(By.CSS_SELECTOR, "#Id_5_501 + .select2-container .select2-selection").click()
            option = WebDriverWait(browser.driver, 10).until(lambda d: [
                o for o in d.find_elements(By.CSS_SELECTOR, ".select2-results__option") if o.text == "Bleu"])
            option[0].click()
            submit(browser, "TButtonItemX0")
            browser.expect_equal(shown_page(browser), 10, "page after 'previous'")
            browser.expect_equal(value(browser, "Id_3_301"), STORY, "the long text box after 'previous'")
            browser.expect_equal(value(browser, "Id_4_401"), MORE, "the long text area after 'previous'")
            browser.expect_equal(value(browser, "Id_1_101"), HOSTILE, "the name after 'previous'")
            browser.expect_equal(value(browser, "Id_2_201"), TOWN, "the town after 'previous'")
            submit(browser, "TButtonItemX1")
            browser.expect_equal(shown_page(browser), 20, "second page again")
            check_texts_shown(browser, "second page again")

            # The printable document: the same texts, and jQuery by its name for the select2 list ("$"
            # is left to the page scripts).
            browser.driver.get(base + "P?P=20&D=print")
            wait_loaded(browser)
            browser.expect_equal(browser.driver.title, TITLE, "title of the printable document")
            check_texts_shown(browser, "printable document")
            browser.expect_equal(browser.script("return typeof jQuery === 'function' && window.$ === jQuery"), True,
                                 "without Prototype, \"$\" stays jQuery's in the printable document")
            browser.expect_equal(browser.script("var e = document.querySelector('.select2-selection__rendered');"
                                                "return e == null ? null : e.textContent"), "Bleu",
                                 "the select2 answer in the printable document")
            errors = [e for e in browser.read_console() if e.get("level") == "SEVERE"]
            browser.expect(not errors, "console errors in the printable document: %r" % errors)
            browser.console.clear()

            browser.driver.get(base + "HE?P=20&D=back")
            wait_loaded(browser)
            browser.driver.find_element(By.NAME, "TButtonItemX2").click()
            browser.expect_equal(survey.process.wait(timeout=30), 0, "the run's exit after the finish")
            survey = None
            answers = dump(args, data)["status"]["answers"]
            browser.expect_equal(answers, {"1": {"101": HOSTILE}, "2": {"201": TOWN}, "3": {"301": STORY},
                                                     "4": {"401": MORE}, "5": {"503": ""}}, "stored answers")
    finally:
        if survey is not None:
            survey.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run(main, extra=extra_args)
