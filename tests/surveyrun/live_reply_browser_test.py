"""The live page reply ("/RMF") in headless Chromium, through oxbrow-survey-run and its local survey
server, on the live-reply survey (tests/surveyrun/SurveyRunFixture.h, store writer with "live"):

  page 10: a name typed (with "&" and "<>" in it), "next";
  page 20: the merge field shows the name; the colour box is disabled until "yes" is chosen: the
           choice sends the page's controls to "/RMF" and the page evaluates the reply, which
           enables the box; a colour typed shows in the second merge field; "no" disables the box
           again. The reply to a posted body is checked as text too.
  An old browser (its user agent) is served page 20 with the box left enabled: the condition reads
  a question of the same page, which the page decides for itself. Then "yes", a colour and "finish"
  store the answers given.

Run by CTest through the browser harness (tests/browser) with --writer (the store writer) and
--run (oxbrow-survey-run)."""

import os
import shutil
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import BrowserSession, run  # noqa: E402
from survey_run_browser_test import (SurveyRun, dump, extra_args, prepare_run, shown_page, submit,  # noqa: E402
                                     type_into, wait_loaded)

NAME = "Ada & <Lovelace>"
OLD_AGENT = "Mozilla/4.0 (compatible; MSIE 5.0; Windows 98)"


def merged(browser, question):
    """The text of the page's merge field that shows the answer to the question."""
    return browser.script("var e = document.querySelector('[id^=\"MF_4_0_' + arguments[0] + '_0_\"]');"
                          "return e == null ? null : e.textContent", question)


def disabled(browser, element_id):
    return browser.script("return document.getElementById(arguments[0]).disabled", element_id)


def wait_for(browser, condition, what):
    try:
        WebDriverWait(browser.driver, 10).until(lambda d: condition())
    except Exception:  # noqa: BLE001 - the expectation below reports it
        pass
    browser.expect(condition(), what)


def main(args):
    root, data, temp = prepare_run(args, "live")
    survey = None
    try:
        with BrowserSession() as browser:
            survey = SurveyRun(args, data, temp)
            base = survey.url[:survey.url.index("HE?")]
            browser.driver.get(survey.url)
            wait_loaded(browser)
            browser.expect_equal(shown_page(browser), 10, "first page")
            type_into(browser, "Id_1_101", NAME)
            submit(browser, "TButtonItemX1")
            browser.expect_equal(shown_page(browser), 20, "second page")
            browser.expect_equal(merged(browser, 1), NAME, "merge field of the earlier page's answer")
            browser.expect(disabled(browser, "Id_3_301"), "colour box disabled before any choice")

            # "Yes": the page posts its controls, the reply enables the box.
            browser.driver.find_element(By.ID, "Id_2_201").click()
            wait_for(browser, lambda: not disabled(browser, "Id_3_301"), "colour box enabled by the live reply")
            browser.expect("QCA_" in browser.script("return document.getElementById('qid3q').className"),
                           "the question's class after the reply")
            type_into(browser, "Id_3_301", "sky <blue>")
            browser.driver.find_element(By.ID, "Id_3_301").send_keys(Keys.TAB)
            wait_for(browser, lambda: merged(browser, 3) == "sky <blue>", "merge field of the colour after the reply")
            browser.expect_equal(merged(browser, 1), NAME, "the name after the reply")
            browser.driver.find_element(By.ID, "Id_2_202").click()
            wait_for(browser, lambda: disabled(browser, "Id_3_301"), "colour box disabled again by 'no'")

            # The reply itself: one line of script for the posted controls.
            post = ("var r = new XMLHttpRequest(); r.open('POST', arguments[0], false); r.send(arguments[1]); "
                    "return [r.status, r.getResponseHeader('Cache-Control'), r.responseText];")
            reply = browser.script(post, base + "RMF?IDPage=20", "Id_2_201=true&Id_3_301=red%20%26%20%22x%22")
            browser.expect_equal(reply[:2], [200, "no-cache"], "reply status and caching")
            browser.expect("\n" not in reply[2] and "\r" not in reply[2], "the reply is one line")
            # Merged texts are HTML-encoded ("&" stays as it is) and escaped for the script.
            browser.expect('tmp.innerHTML = "red & &quot;x&quot;"};' in reply[2], "merged colour: " + reply[2])
            browser.expect('tmp.innerHTML = "Ada & &lt;Lovelace&gt;"};' in reply[2], "merged name: " + reply[2])
            browser.expect('tmp = document.getElementById("Id_3_301"); if(tmp != null ){ tmp.disabled = false; }'
                           in reply[2], "the box enabled: " + reply[2])
            browser.expect(reply[2].endswith("manageOverlaps();"), "the reply's end: " + reply[2][-40:])

            # An old browser: the condition reads a question of the page itself, so the box is left
            # to the page (enabled), while the stored status has no choice.
            agent = browser.script("return navigator.userAgent")
            browser.driver.execute_cdp_cmd("Network.setUserAgentOverride", {"userAgent": OLD_AGENT})
            browser.driver.get(base + "HE?P=20&D=old")
            wait_loaded(browser)
            browser.expect_equal(shown_page(browser), 20, "page for the old browser")
            browser.expect(not disabled(browser, "Id_3_301"), "colour box left to the page for an old browser")
            browser.driver.execute_cdp_cmd("Network.setUserAgentOverride", {"userAgent": agent})
            browser.driver.get(base + "HE?P=20&D=new")
            wait_loaded(browser)
            browser.expect(disabled(browser, "Id_3_301"), "colour box disabled again for a current browser")

            browser.driver.find_element(By.ID, "Id_2_201").click()
            wait_for(browser, lambda: not disabled(browser, "Id_3_301"), "colour box enabled before the finish")
            type_into(browser, "Id_3_301", "green")
            browser.driver.find_element(By.NAME, "TButtonItemX2").click()
            browser.expect_equal(survey.process.wait(timeout=30), 0, "the run's exit after the finish")
            survey = None
            status = dump(args, data)["status"]
            browser.expect_equal(status["answers"], {"1": {"101": NAME}, "2": {"201": ""}, "3": {"301": "green"}},
                                 "stored answers")
            browser.expect_equal((status["C"], status["H"]), (0, True), "finished status")
    finally:
        if survey is not None:
            survey.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run(main, extra=extra_args)
