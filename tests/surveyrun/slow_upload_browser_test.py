"""A file uploaded over a slow link, in headless Chromium, through oxbrow-survey-run whose local
survey server judges a request body over spans of 1 s at 20 KB/s at the least (on the survey-run
fixture, tests/surveyrun/SurveyRunFixture.h):

  page 10: "Yes", an open text and a number -> page 20;
  page 20: a 300 KB file posted while Chrome holds the upload to 60 KB/s, steadily over several
           spans and longer as a whole than any span: the next page comes, and the store holds the
           file whole with the survey's other answers.

Run by CTest through the browser harness (tests/browser) with --writer (the store writer) and
--run (oxbrow-survey-run)."""

import hashlib
import os
import shutil
import signal
import sys
import time

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import BrowserSession, run  # noqa: E402
from survey_run_browser_test import (SurveyRun, dump, extra_args, prepare_run, shown_page, submit,  # noqa: E402
                                     type_into, wait_loaded)

SPAN_MS = 1000
MIN_RATE = 20 * 1024
UPLOAD = os.urandom(300 * 1024)
OPEN_TEXT = "Slow link"


def throttle(browser, upload_rate):
    """Holds the browser's uploads to upload_rate bytes a second (None: no limit)."""
    browser.driver.execute_cdp_cmd("Network.enable", {})
    browser.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
        "offline": False, "latency": 0, "downloadThroughput": -1,
        "uploadThroughput": -1 if upload_rate is None else upload_rate})


def post_upload(browser, path):
    """Chooses the file on page 20, clicks "next" and waits for the document that answers: the
    seconds it took."""
    browser.driver.find_element(By.NAME, "TUploadAnswerItemX4_401").send_keys(path)
    old = browser.driver.find_element(By.TAG_NAME, "html")
    start = time.monotonic()
    browser.driver.find_element(By.NAME, "TButtonItemX1").click()
    WebDriverWait(browser.driver, 30, poll_frequency=0.1).until(
        lambda d: not old.id or d.find_element(By.TAG_NAME, "html").id != old.id)
    wait_loaded(browser)
    return time.monotonic() - start


def main(args):
    root, data, temp = prepare_run(args)
    path = os.path.join(root, "big.bin")
    with open(path, "wb") as f:
        f.write(UPLOAD)
    survey = None
    options = ["--body-span", str(SPAN_MS), "--min-body-rate", str(MIN_RATE)]
    try:
        with BrowserSession() as browser:
            survey = SurveyRun(args, data, temp, options)
            browser.driver.get(survey.url)
            wait_loaded(browser)
            browser.driver.find_element(By.ID, "Id_1_101").click()
            type_into(browser, "Id_2_201", OPEN_TEXT)
            type_into(browser, "Id_3_301", "3")
            submit(browser, "TButtonItemX1")
            browser.expect_equal(shown_page(browser), 20, "page after 'yes'")

            # Steady at three times the least rate: five seconds in all, stored whole.
            throttle(browser, 60 * 1024)
            took = post_upload(browser, path)
            throttle(browser, None)
            browser.expect(took >= 3.5, "the throttled upload took %.2f s (at 60 KB/s: 5 s)" % took)
            browser.expect_equal(shown_page(browser), survey.rotation[0], "page after the upload")

            survey.process.send_signal(signal.SIGKILL)
            survey.stop()
            survey = None
            status = dump(args, data)["status"]
            browser.expect_equal(status["answers"], {"1": {"101": ""}, "2": {"201": OPEN_TEXT}, "3": {"301": "3"},
                                                     "4": {"401": "big.bin"}}, "stored answers")
            browser.expect_equal(status["files"], {"4": {"name": "big.bin",
                                                         "md5": hashlib.md5(UPLOAD).hexdigest().upper()}},
                                 "stored file")
    finally:
        if survey is not None:
            survey.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run(main, extra=extra_args)
