"""A respondent answers the survey-run fixture (tests/surveyrun/survey_run_store_writer.cpp) in
headless Chromium, through oxbrow-survey-run and its local survey server:

  page 10: "No", an open text, a number out of bounds -> the page again with the message; the
           number corrected -> the first page of the rotation group (page 20 is skipped);
           "previous" -> page 10 with the answers shown; "Yes" -> page 20;
  page 20: a file uploaded -> the first rotation page; the program is killed (SIGKILL) there and
           started again: it resumes at that page, pages 10 and 20 kept;
  pages 30 and 40 in the drawn order: check boxes, and a colour chosen in the select2 list;
           "finish" ends the program.

Afterwards the stored status holds exactly these answers and the file's bytes, and the change log
holds one update entry of the live status (finished, current page 0).

Run by CTest through the browser harness (tests/browser) with --writer (the store writer) and
--run (oxbrow-survey-run)."""

import hashlib
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile

from selenium.common.exceptions import TimeoutException
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "server"))
from harness import BrowserSession, run  # noqa: E402
import web_resources  # noqa: E402

KEY = "{6A1F0C52-3B8E-4D17-9E42-0C5A7B3D2F18}"


def ids(status=5):
    """The run's account, survey, campaign, status and installation key."""
    return ["--account", "7", "--survey", "12", "--campaign", "3", "--status", str(status), "--key", KEY]


IDS = ids()
OPEN_TEXT = "Rex & <Co> =P=1&D=x"
UPLOAD = bytes(range(256)) * 8 + b"end"


def extra_args(parser):
    parser.add_argument("--run", required=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class SurveyRun:
    """oxbrow-survey-run on a port of its own (with more of its options, if given); its first lines
    give the address and the rotation."""

    def __init__(self, args, data, temp, options=(), status=5):
        self.process = subprocess.Popen(
            [args.run, "--data", data, "--temp", temp, "--port", str(free_port())] + ids(status) + list(options),
            stdout=subprocess.PIPE, text=True)
        url = self.process.stdout.readline().strip()
        rotation = self.process.stdout.readline().strip()
        if not url.startswith("URL ") or rotation.split(" ")[0] != "ROTATION":
            self.process.kill()
            raise AssertionError("the run did not start: %r %r" % (url, rotation))
        self.url = url[4:]
        self.rotation = [int(page) for page in rotation[8:].split()]

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(timeout=30)


def dump(args, data, status=5):
    out = subprocess.run([args.run, "--data", data, "--dump"] + ids(status), check=True, capture_output=True,
                         text=True)
    return json.loads(out.stdout)


def shown_page(browser):
    action = browser.script("return document.forms.length ? document.forms[0].action : ''")
    marker = action.find("HE?P=")
    return int(action[marker + 5:action.index("&", marker)]) if marker >= 0 else None


def submit(browser, button):
    """Clicks a navigation button and waits for the next document."""
    old = browser.driver.find_element(By.TAG_NAME, "html")
    browser.driver.find_element(By.NAME, button).click()
    WebDriverWait(browser.driver, 20).until(expected_conditions.staleness_of(old))
    wait_loaded(browser)


def wait_loaded(browser):
    WebDriverWait(browser.driver, 20).until(lambda d: d.execute_script("return document.readyState") == "complete")


def value(browser, element_id):
    return browser.script("return document.getElementById(arguments[0]).value", element_id)


def checked(browser, element_id):
    return browser.script("return document.getElementById(arguments[0]).checked", element_id)


def type_into(browser, element_id, text):
    field = browser.driver.find_element(By.ID, element_id)
    field.clear()
    field.send_keys(text)


def answer_rotation_page(browser, page):
    if page == 30:
        browser.driver.find_element(By.ID, "Id_5_502").click()
    else:
        # The select2 list the combo tag's script made (its options' texts JSON-escaped): open it
        # and choose the second colour.
        browser.driver.find_element(By.CSS_SELECTOR, "#Id_6_601 + .select2-container .select2-selection").click()
        option = WebDriverWait(browser.driver, 10).until(lambda d: [
            o for o in d.find_elements(By.CSS_SELECTOR, ".select2-results__option") if o.text == 'Sky "blue"'])
        option[0].click()
        # Opening the list and choosing in it logs no error (the open handler once sent jQuery's
        # focus trigger into endless recursion).
        errors = [e for e in browser.read_console() if e.get("level") == "SEVERE"]
        browser.expect(not errors, "console errors: %r" % errors)
        browser.console.clear()
        browser.expect_equal(value(browser, "Id_6_601"), "603", "the list's value after the widget's choice")


def prepare_run(args, *writer_args):
    """A new folder (removed by the caller) with the store that the store writer writes (with its
    extra arguments) in "data" and the web resources in "tmp": the three paths."""
    root = tempfile.mkdtemp(prefix="oxbrow-survey-run-")
    data, temp = os.path.join(root, "data"), os.path.join(root, "tmp")
    os.makedirs(data)
    # The web resources the synchronisation would bring (the survey-server double's bundles).
    web_resources.install(temp)
    subprocess.run([args.writer, data, KEY] + list(writer_args), check=True)
    return root, data, temp


def main(args):
    root, data, temp = prepare_run(args)
    photo = os.path.join(root, "photo.bin")
    with open(photo, "wb") as f:
        f.write(UPLOAD)
    survey = None
    try:
        with BrowserSession() as browser:
            survey = SurveyRun(args, data, temp)
            browser.expect_equal(sorted(survey.rotation), [30, 40], "the drawn rotation")
            browser.driver.get(survey.url)
            wait_loaded(browser)
            browser.expect_equal(shown_page(browser), 10, "first page")
            browser.expect_equal(browser.driver.find_element(By.ID, "ML_100").text, "Do you keep a pet?",
                                 "question text")

            # The page's header script and style sheet; the sheet is the desktop one either way.
            fetch = ("var r = new XMLHttpRequest(); r.open('GET', arguments[0], false); r.send(); "
                     "return [r.status, r.getResponseHeader('Content-Type'), r.responseText];")
            base = survey.url[:survey.url.index("HE?")]
            header = browser.script(fetch, base + "HS?IDPage=10")
            browser.expect_equal(header[0], 200, "header script status")
            browser.expect(header[2].startswith("<!--\r\nfunction CreateXMLHttpRequest()"), "header script " +
                           header[2][:80])
            desktop = browser.script(fetch, base + "SFCSS?IDPage=10&Mobile=0")
            browser.expect_equal(desktop[:2], [200, "text/css"], "style sheet status and type")
            browser.expect("#surveyPage" in desktop[2] or "position1z" in desktop[2], "style sheet rules")
            browser.expect_equal(browser.script(fetch, base + "SFCSS?IDPage=10&Mobile=1"), desktop, "mobile sheet")
            # The button shows its name.
            picture = browser.script(fetch, browser.driver.find_element(By.NAME, "TButtonItemX1").get_attribute("src"))
            browser.expect_equal(picture[:2], [200, "image/svg+xml"], "the button's picture")
            browser.expect(">Next</text>" in picture[2], "the button's name: " + picture[2][-80:])

            # A number out of bounds: the same page, the message, the posted answers shown.
            browser.driver.find_element(By.ID, "Id_1_102").click()
            type_into(browser, "Id_2_201", OPEN_TEXT)
            type_into(browser, "Id_3_301", "25")
            browser.driver.find_element(By.NAME, "TButtonItemX1").click()
            try:
                alert = WebDriverWait(browser.driver, 10).until(expected_conditions.alert_is_present())
                browser.expect_equal(alert.text, "Please enter a number from 0 to 20", "validation message")
                alert.accept()
            except TimeoutException:
                browser.expect(False, "no validation message shown")
            wait_loaded(browser)
            browser.expect_equal(shown_page(browser), 10, "page after invalid answers")
            browser.expect_equal(value(browser, "Id_3_301"), "25", "number shown again")
            browser.expect_equal(value(browser, "Id_2_201"), OPEN_TEXT, "open text shown again")
            browser.expect(checked(browser, "Id_1_102"), "choice shown again")

            # Corrected: "No" skips page 20.
            type_into(browser, "Id_3_301", "2,5")
            submit(browser, "TButtonItemX1")
            browser.expect_equal(shown_page(browser), survey.rotation[0], "page after 'no'")
            submit(browser, "TButtonItemX0")
            browser.expect_equal(shown_page(browser), 10, "page after 'previous'")
            browser.expect_equal(value(browser, "Id_2_201"), OPEN_TEXT, "stored open text shown")
            browser.expect_equal(value(browser, "Id_3_301"), "2.5", "stored number shown")
            browser.driver.find_element(By.ID, "Id_1_101").click()
            submit(browser, "TButtonItemX1")
            browser.expect_equal(shown_page(browser), 20, "page after 'yes'")
            browser.driver.find_element(By.NAME, "TUploadAnswerItemX4_401").send_keys(photo)
            submit(browser, "TButtonItemX1")
            first = shown_page(browser)
            browser.expect_equal(first, survey.rotation[0], "third page")

            # Killed on the third page: the store holds pages 10 and 20 and the page reached.
            survey.process.send_signal(signal.SIGKILL)
            survey.stop()
            stored = dump(args, data)["status"]
            browser.expect_equal(stored["C"], first, "stored page after the kill")
            browser.expect_equal(stored["answers"], {"1": {"101": ""}, "2": {"201": OPEN_TEXT}, "3": {"301": "2.5"},
                                                     "4": {"401": "photo.bin"}}, "answers after the kill")

            survey = SurveyRun(args, data, temp)
            browser.expect("HE?P=%d&D=" % first in survey.url, "resumed address " + survey.url)
            browser.driver.get(survey.url)
            wait_loaded(browser)
            browser.expect_equal(shown_page(browser), first, "resumed page")
            answer_rotation_page(browser, first)
            other = 70 - first
            if survey.rotation[-1] == first:
                # The new draw put the resumed page last: back to the other page, then forward.
                submit(browser, "TButtonItemX0")
                browser.expect_equal(shown_page(browser), other, "page before the resumed one")
                answer_rotation_page(browser, other)
                submit(browser, "TButtonItemX1")
                browser.expect_equal(shown_page(browser), first, "last page")
                if first == 40:
                    browser.expect_equal(value(browser, "Id_6_601"), "603", "the stored choice in the list")
            else:
                submit(browser, "TButtonItemX1")
                browser.expect_equal(shown_page(browser), other, "last page")
                answer_rotation_page(browser, other)
            browser.driver.find_element(By.NAME, "TButtonItemX2").click()
            browser.expect_equal(survey.process.wait(timeout=30), 0, "the run's exit after the finish")
            browser.expect_equal(survey.process.stdout.read().strip(), "FINISHED", "the run's last line")
            survey = None

            stored = dump(args, data)
            status = stored["status"]
            browser.expect_equal(status["answers"], {
                "1": {"101": ""}, "2": {"201": OPEN_TEXT}, "3": {"301": "2.5"}, "4": {"401": "photo.bin"},
                "5": {"502": ""}, "6": {"603": ""}}, "stored answers")
            browser.expect_equal(status["AQ"], [1, 2, 3, 4, 5, 6], "answered questions")
            browser.expect_equal(status["files"], {"4": {"name": "photo.bin",
                                                         "md5": hashlib.md5(UPLOAD).hexdigest().upper()}},
                                 "stored file")
            browser.expect_equal((status["C"], status["H"]), (0, True), "finished status")
            browser.expect_equal(stored["log"], [{"key": "5", "id": -1, "status": 5, "campaign": 3, "mode": 1,
                                                  "C": 0}], "change log")
    finally:
        if survey is not None:
            survey.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run(main, extra=extra_args)
