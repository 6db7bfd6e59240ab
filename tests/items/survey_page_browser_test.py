"""A whole survey page as the page item writes it: once its serve-time tags are filled as for a
respondent who has not answered yet, it parses as HTML5 and loads in headless Chromium without a
console error; every question text and answer label shows, the page's hidden inputs and posted
names are those the answer step reads, a click on an answer's label checks it, and the hint box
opens under the mouse.

Run by CTest through the browser harness (tests/browser)."""

import os
import re
import sys
import tempfile

import html5lib
from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import BrowserSession, run, write_pages  # noqa: E402

SERVE_TAG = re.compile(r"<#([A-Za-z0-9]+)([^>]*)>")
PIXEL = "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"
FIXED = {
    "LANG": "lang=\"en\"",
    "Charset": "utf-8",
    "HeaderScript": "header.js",
    "DesktopCSSURL": "desktop.css",
    "MobileCSSURL": "mobile.css",
    "formAction": "posted.html",
    "ProgressBar": "40",
    "InvProgressBar": "60",
    "CurrentPage": "2",
    "ScriptStar1": "jquery.js",
    "Select2JS": "select2.min.js",
    "Select2CSS": "select2.min.css",
    "Select2FixDisableJS": "select2-fix-disable.js",
}
# jQuery and select2 as Debian ships them, for the combo questions.
JS_LIBRARIES = {"jquery.js": "/usr/share/javascript/jquery/jquery.min.js",
                "select2.min.js": "/usr/share/javascript/select2.js/select2.min.js",
                "select2.min.css": "/usr/share/javascript/select2.js/select2.min.css"}

# The functions of the page header script that the local server serves, as stand-ins.
HEADER_STANDINS = """
var calls = [];
function record(name) { return function() { calls.push(name); }; }
var NextPageIfEnabled = record('NextPageIfEnabled'), CloseSurveyIfEnabled = record('CloseSurveyIfEnabled'),
    LinkEnabled = record('LinkEnabled'), GotoPage = record('GotoPage'), ChangeTarget = record('ChangeTarget'),
    refresh = record('refresh');
function CreateXMLHttpRequest() { return { open: record('open'), send: record('send') }; }
"""

# Question id -> (answer ids, their kind)
# (a question with another answer ends with its text box)
QUESTIONS = {3: ([7, 8], "radio"), 4: ([11, 12], "checkbox"), 5: ([15], "text"), 6: ([16], "text"),
             7: ([17], "text"), 8: ([21, 22, 23], "checkbox+text"), 17: ([24, 25, 26], "radio+text"),
             10: ([27], "select-one"), 11: ([28], "select-one")}
# The questions the page never shows, and the group (matrix) and rank questions with their rows.
NOT_SHOWN = [12, 13, 14]
GROUP, RANK = 15, 16
# The server's combo tag, as a stand-in: select2 on the combo box with two options (jQuery by its
# name: the page puts it in no-conflict mode).
COMBO_STANDIN = ("<script>jQuery(function() { jQuery('#Id_%s_%s').select2({ width: '100%%', "
                 "data: [{id: 1, text: 'Red'}, {id: 2, text: 'Green'}] }); });</script>")


def fill(html):
    def one(match):
        name, params = match.group(1), match.group(2)
        if name in FIXED:
            return FIXED[name]
        if name == "MLText":
            return "Text %s" % re.search(r"IDML=(-?\d+)", params).group(1)
        if name == "ComboBoxQuestion":
            return COMBO_STANDIN % (re.search(r"IDQuestion=(\d+)", params).group(1),
                                    re.search(r"IDAnswerItemComboBox=(\d+)", params).group(1))
        if name in ("Image", "Transparent"):
            return PIXEL
        return ""

    return SERVE_TAG.sub(one, html)


def main(args):
    with tempfile.TemporaryDirectory(prefix="oxbrow-survey-page-") as pages:
        write_pages(args, pages)
        texts = {}
        for name in ("page.html", "desktop.css", "mobile.css", "page-scripts.js"):
            with open(os.path.join(pages, name), encoding="utf-8") as f:
                texts[name] = f.read()
    raw = texts["page.html"]
    for tag in ("<#formAction>", "<#DisplayErrorV5>", "<#TagNavigationScript>", "<#MobileCSSURL>"):
        if tag not in raw:
            raise AssertionError("the page leaves no %s for the server" % tag)
    if "#CONTENT#" in raw:
        raise AssertionError("a content placeholder is left in the page")
    page = fill(raw)

    parser = html5lib.HTMLParser(strict=False, namespaceHTMLElements=False)
    parser.parse(page)
    # The page shell's document type is the transitional HTML 4.01 one, which HTML5 names as such.
    errors = ["%s at %s" % (code, position) for position, code, _ in parser.errors if code != "unknown-doctype"]
    if errors:
        raise AssertionError("the page does not parse as HTML5: " + "; ".join(errors))

    files = {
        "page.html": page,
        "desktop.css": texts["desktop.css"],
        "mobile.css": texts["mobile.css"],
        "header.js": HEADER_STANDINS + texts["page-scripts.js"],
        "select2-fix-disable.js": "",
    }
    for name, path in JS_LIBRARIES.items():
        with open(path, "rb") as f:
            files[name] = f.read()
    with BrowserSession(files=files) as browser:
        browser.open("page.html")
        browser.expect(browser.script("return typeof initPage === 'function' && Initializing === false;"),
                       "the start-up script ran")
        body_text = browser.script("return document.body.innerText;")
        for question, (answers, kind) in QUESTIONS.items():
            browser.expect("Text %d" % (question * 100) in body_text, "question %d's text shows" % question)
            browser.expect_equal(
                browser.script("return document.querySelector('input[type=hidden][name=TQuestionItemX%d]').value;"
                               % question), str(question), "hidden input of question %d" % question)
            for position, answer in enumerate(answers, 1):
                expected = kind
                if kind.endswith("+text"):
                    expected = kind[:-5] if position < len(answers) else "text"
                element = "Id_%d_%d" % (question, answer)
                browser.expect_equal(browser.script("return document.getElementById(arguments[0]).type;", element),
                                     expected, element + " kind")
                if expected in ("radio", "checkbox"):
                    browser.expect("Text %d" % (question * 100 + position) in body_text,
                                   "label of answer %d shows" % answer)
        browser.expect_equal(
            browser.script("return Array.from(document.getElementsByName('TSingleChoiceAnswerItemX3_'))"
                           ".map(e => e.value);"), ["7", "8"], "the radio buttons' posted name and values")
        browser.expect_equal(
            browser.script("return Array.from(document.getElementsByName('TMultipleChoiceAnswerItemX4_'))"
                           ".map(e => e.value);"), ["11", "12"], "the check boxes' posted name and values")
        browser.expect(browser.script("return document.getElementsByName('TTextBoxItemX5_15').length == 1;"),
                       "the text box's posted name")
        for question in NOT_SHOWN:
            browser.expect("Text %d" % (question * 100) not in body_text, "question %d is not shown" % question)
        for question in (GROUP, RANK):
            browser.expect("Text %d" % (question * 100) in body_text, "question %d's text shows" % question)
        for row in (1, 2):
            browser.expect("Text %d" % (GROUP * 100 + row) in body_text, "the group's row %d shows" % row)
            browser.expect("Text %d" % (RANK * 100 + row) not in body_text, "the rank's row %d is not shown" % row)
        for question in (10, 11):
            answers = QUESTIONS[question][0]
            browser.expect(browser.script(
                "var box = document.getElementById(arguments[0]);"
                "return box.nextElementSibling !== null && box.nextElementSibling.classList.contains('select2');",
                "Id_%d_%d" % (question, answers[0])), "select2 runs on the combo box of question %d" % question)
        browser.expect(browser.script("return document.getElementById('surveyPage') !== null;"), "the page body")
        browser.expect(browser.script("return document.getElementById('authorBlock') !== null;"),
                       "the author's block as written")

        # Clicking an answer's label checks it.
        browser.driver.find_element(By.ID, "ML_302").click()
        browser.expect(browser.script("return document.getElementById('Id_3_8').checked;"),
                       "a click on the label checks answer 8")
        browser.driver.find_element(By.ID, "ML_402").click()
        browser.expect(browser.script("return document.getElementById('Id_4_12').checked;"),
                       "a click on the label checks answer 12")
        for label, answer in (("ML_802", "Id_8_22"), ("ML_1701", "Id_17_24")):
            browser.driver.find_element(By.ID, label).click()
            browser.expect(browser.script("return document.getElementById(arguments[0]).checked;", answer),
                           "a click on label %s checks %s" % (label, answer))

        # The hint box opens when the mouse comes over the picture's link and closes after it (the
        # picture has no stored bytes here, so the events are sent to the link).
        box = "return document.querySelector('div.KivoHint_HintBox').style.display;"
        browser.expect_equal(
            browser.script("return getComputedStyle(document.querySelector('div.KivoHint_HintBox')).display;"),
            "none", "the hint box starts hidden")
        browser.script("document.querySelector('div.KivoHint a').dispatchEvent(new MouseEvent('mouseover'));")
        browser.expect_equal(browser.script(box), "block", "the hint box opens under the mouse")
        browser.script("document.querySelector('div.KivoHint a').dispatchEvent(new MouseEvent('mouseout'));")
        browser.expect_equal(browser.script(box), "none", "the hint box closes")


if __name__ == "__main__":
    run(main)
