"""Every stored form of the survey-run survey (tests/surveyrun/SurveyRunFixture.h) answered to the
end in each of its languages, in headless Chromium through oxbrow-survey-run:

  - as the current model stores it: English keyed "1", French keyed "2";
  - as a document older than model version 610: languages and texts keyed by the codes "en", "fr";
  - as a version 100 document: single-language lines, English given by the model upgrade.

Status 5 is answered in English; status 6, whose respondent's address-book field 1 is "fr", in
French (in English for the version 100 document, which has no other language). Every page shows
each of its texts in the respondent's language, none in the other, and names the language's code
in its lang attribute where the language has one; the stored status holds the answers, finished.

Run by CTest through the browser harness (tests/browser) with --writer (the store writer) and
--run (oxbrow-survey-run)."""

import os
import shutil
import sys

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import BrowserSession, run  # noqa: E402
from survey_run_browser_test import (SurveyRun, dump, extra_args, prepare_run, shown_page, submit,  # noqa: E402
                                     type_into, wait_loaded)

# The texts of each page, per language code, the question's title first. (A French "?" follows a
# blank that the page may write as a non-breaking one: the texts stop before it.)
TEXTS = {
    "en": {
        10: ["Do you keep a pet?", "Yes", "No", "Its name?", "How many hours a day?"],
        30: ["What do you like?", "Walks", "Games"],
        40: ["Your favourite colour?"],
    },
    "fr": {
        10: ["Avez-vous un animal", "Oui", "Non", "Son nom", "Combien d'heures par jour"],
        30: ["Qu'aimez-vous", "Les promenades", "Les jeux"],
        40: ["Votre couleur pr\u00e9f\u00e9r\u00e9e"],
    },
}

# The store writer's kind, the language each status is answered in, and whether the page names its
# code: the client's model upgrade (without its third step group) gives a language kept before
# model version 610 no code of its own, and a language without a code names none.
FORMS = [("", {5: "en", 6: "fr"}, True), ("before610", {5: "en", 6: "fr"}, False),
         ("v100", {5: "en", 6: "en"}, True)]


def check_texts(browser, code, page, what, named):
    shown = browser.script("return document.body.innerText")
    for text in TEXTS[code][page]:
        browser.expect(text in shown, "%s: %r shown on page %d in %r" % (what, text, page, shown))
    other = TEXTS["fr" if code == "en" else "en"][page][0]
    browser.expect(other not in shown, "%s: %r of the other language on page %d" % (what, other, page))
    browser.expect_equal(browser.script("return document.documentElement.lang"), code if named else "",
                         what + ": lang attribute")


def answer(browser, args, data, temp, status, code, named, what):
    survey = SurveyRun(args, data, temp, status=status)
    try:
        browser.driver.get(survey.url)
        wait_loaded(browser)
        browser.expect_equal(shown_page(browser), 10, what + ": first page")
        check_texts(browser, code, 10, what, named)
        browser.driver.find_element(By.ID, "Id_1_102").click()
        type_into(browser, "Id_2_201", "Rex")
        type_into(browser, "Id_3_301", "3")
        submit(browser, "TButtonItemX1")
        for position, page in enumerate(survey.rotation):
            browser.expect_equal(shown_page(browser), page, what + ": rotation page")
            check_texts(browser, code, page, what, named)
            if page == 30:
                browser.driver.find_element(By.ID, "Id_5_501").click()
            else:
                browser.script("document.getElementById('Id_6_601').value = '604';")
            if position + 1 < len(survey.rotation):
                submit(browser, "TButtonItemX1")
        browser.driver.find_element(By.NAME, "TButtonItemX2").click()
        browser.expect_equal(survey.process.wait(timeout=30), 0, what + ": the run's exit after the finish")
    finally:
        survey.stop()
    stored = dump(args, data, status)["status"]
    browser.expect_equal(stored["answers"], {"1": {"102": ""}, "2": {"201": "Rex"}, "3": {"301": "3"},
                                             "5": {"501": ""}, "6": {"604": ""}}, what + ": stored answers")
    browser.expect_equal((stored["C"], stored["H"]), (0, True), what + ": finished status")


def main(args):
    with BrowserSession() as browser:
        for kind, languages, named in FORMS:
            root, data, temp = prepare_run(args, *([kind] if kind else []))
            try:
                for status, code in languages.items():
                    answer(browser, args, data, temp, status, code, named,
                           "%s status %d" % (kind or "current", status))
            finally:
                shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run(main, extra=extra_args)
