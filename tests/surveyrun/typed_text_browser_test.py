"""Typed answers at their length limit, printed and echoed, in headless Chromium, through
oxbrow-survey-run and its local survey server, on the respondent-text survey
(tests/surveyrun/SurveyRunFixture.h, store writer with "texts"):

  page 10: the text box and the text area hold the respondent to 5,000 characters, counted as the
           answer step counts them (an emoji once, where maxlength would count two UTF-16 units);
           3,000 "é", 3,000 emoji (typed as the respondent's editing does), a long story with
           accents and blanks, and a text area of 5,000 characters with line breaks are typed; the
           page is posted with its print button, and the printable document comes up. The program
           is killed (SIGKILL) there: the store holds every answer and the change log the step.
           Started again, it shows page 10 with the texts as typed; one emoji is taken back and
           "next" goes on (a field the browser counted too long would hold the form back);
  page 20: the live reply ("/RMF") echoes the story and the text area as typed (no words joined
           where a long line was wrapped); "finish" stores every answer exactly.

Run by CTest through the browser harness (tests/browser) with --writer (the store writer) and
--run (oxbrow-survey-run)."""

import os
import shutil
import signal
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import BrowserSession, run  # noqa: E402
from survey_run_browser_test import (SurveyRun, dump, extra_args, prepare_run, shown_page, submit,  # noqa: E402
                                     value, wait_loaded)

ACCENTS = "\u00e9" * 3000
EMOJI = "\U0001F600" * 3000
STORY = " ".join("mot%04d\u00e9" % i for i in range(1, 400))[:3000]
LINES = "ab\n" * 1666 + "ab"  # 5,000 characters as the text area counts them


def set_value(browser, element_id, text):
    """Puts the text in the control as a respondent's browser holds it (send_keys cannot type an
    emoji, and is slow for thousands of characters)."""
    browser.script("document.getElementById(arguments[0]).value = arguments[1];", element_id, text)


def insert_text(browser, element_id, text):
    """Types the text at the end of the control as the browser's own editing does (a paste, an input
    method), which the control's limit applies to, unlike a value set by script."""
    browser.script("var e = document.getElementById(arguments[0]); e.focus();"
                   "e.setSelectionRange(e.value.length, e.value.length);"
                   "document.execCommand('insertText', false, arguments[1]);", element_id, text)


def differences(got, expected):
    """The answers that differ, each shortly: its length and where it first differs."""
    out = []
    for question in sorted(set(got) | set(expected)):
        a, b = got.get(question, {}), expected.get(question, {})
        for answer in sorted(set(a) | set(b)):
            x, y = a.get(answer), b.get(answer)
            if x != y:
                at = next((i for i, (p, q) in enumerate(zip(x or "", y or "")) if p != q), min(len(x or ""), len(y)))
                out.append("%s/%s: %s characters, expected %d, first difference at %d: %r" % (
                    question, answer, None if x is None else len(x), len(y), at, (x or "")[at:at + 20]))
    return out


def posted(text):
    """The text as the form posts it and the answer step keeps it: line breaks as CR LF."""
    return text.replace("\n", "\r\n")


def main(args):
    root, data, temp = prepare_run(args, "texts")
    survey = None
    try:
        with BrowserSession() as browser:
            survey = SurveyRun(args, data, temp)
            browser.driver.get(survey.url)
            wait_loaded(browser)
            browser.expect_equal(shown_page(browser), 10, "first page")

            # The controls stop the respondent at 5,000 characters, and only there.
            set_value(browser, "Id_1_101", "x" * 4999)
            browser.driver.find_element(By.ID, "Id_1_101").send_keys("yz")
            typed = value(browser, "Id_1_101")
            browser.expect(typed == "x" * 4999 + "y", "typing stops at the limit: %d characters, ending %r" % (
                len(typed), typed[-3:]))
            set_value(browser, "Id_4_401", LINES)
            browser.driver.find_element(By.ID, "Id_4_401").send_keys("z")
            browser.expect(value(browser, "Id_4_401") == LINES, "the text area stops at the limit")
            set_value(browser, "Id_2_201", "")
            insert_text(browser, "Id_2_201", EMOJI)
            typed = value(browser, "Id_2_201")
            browser.expect(typed == EMOJI, "3,000 emoji typed: %d of them kept" % typed.count("\U0001F600"))

            set_value(browser, "Id_1_101", ACCENTS)
            set_value(browser, "Id_3_301", STORY)
            set_value(browser, "Id_4_401", LINES)
            browser.driver.find_element(By.NAME, "TButtonItemX3").click()
            WebDriverWait(browser.driver, 20).until(lambda d: "P?P=10&D=" in d.current_url)
            wait_loaded(browser)

            # Killed while the document is shown: the answers posted with "print" are in the store.
            survey.process.send_signal(signal.SIGKILL)
            survey.stop()
            stored = dump(args, data)
            expected = {"1": {"101": ACCENTS}, "2": {"201": EMOJI}, "3": {"301": STORY}, "4": {"401": posted(LINES)}}
            browser.expect_equal(differences(stored["status"]["answers"], expected), [], "answers after print and kill")
            browser.expect_equal([(e["mode"], e["C"]) for e in stored["log"]], [(1, 10)], "the step in the log")

            survey = SurveyRun(args, data, temp)
            base = survey.url[:survey.url.index("HE?")]
            browser.driver.get(survey.url)
            wait_loaded(browser)
            browser.expect_equal(shown_page(browser), 10, "resumed page")
            for element_id, text in (("Id_1_101", ACCENTS), ("Id_2_201", EMOJI), ("Id_3_301", STORY),
                                     ("Id_4_401", LINES)):
                browser.expect(value(browser, element_id) == text, "shown again as typed: " + element_id)
            # The respondent takes one emoji back: the field is not too long for the form.
            emoji_field = browser.driver.find_element(By.ID, "Id_2_201")
            emoji_field.send_keys(Keys.END, Keys.BACKSPACE)
            browser.expect_equal(browser.script("return document.getElementById('Id_2_201').validity.valid"), True,
                                 "the edited emoji field is valid")
            expected["2"]["201"] = EMOJI[:-1]
            submit(browser, "TButtonItemX1")
            browser.expect_equal(shown_page(browser), 20, "second page")

            # The live reply echoes the long texts as typed.
            post = ("var r = new XMLHttpRequest(); r.open('POST', arguments[0], false); r.send(arguments[1]); "
                    "return r.responseText;")
            reply = browser.script(post, base + "RMF?IDPage=20", "Id_5_501=-1")
            browser.script("var tmp; eval(arguments[0]);", reply)
            echoed = browser.script("return [3, 4].map(function(q) { var e = document.querySelector("
                                    "'[id^=\"MF_4_0_' + q + '_0_\"]'); return e == null ? null : e.textContent; });")
            browser.expect(echoed[0] == STORY, "the story echoed as typed: %r" % (echoed[0] or "")[850:1200])
            browser.expect(echoed[1] == LINES, "the text area echoed as typed: %r" % (echoed[1] or "")[:60])

            browser.driver.find_element(By.NAME, "TButtonItemX2").click()
            browser.expect_equal(survey.process.wait(timeout=30), 0, "the run's exit after the finish")
            survey = None
            answers = dump(args, data)["status"]["answers"]
            browser.expect_equal(differences({q: a for q, a in answers.items() if q != "5"}, expected), [],
                                 "stored answers")
    finally:
        if survey is not None:
            survey.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run(main, extra=extra_args)
