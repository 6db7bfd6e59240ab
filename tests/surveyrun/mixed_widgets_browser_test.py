"""Widgets of both script libraries on one page, in headless Chromium, through oxbrow-survey-run
and its local survey server, on the mixed-widget survey (tests/surveyrun/SurveyRunFixture.h, store
writer with "mixed"): Prototype's drag-and-drop ranking and slider beside jQuery's star rating and
select2 list.

  page 10: "Dogs" dragged onto rank 1 and "Cats" onto rank 2, the slider set to its fourth
           position, four stars, a colour chosen in the select2 list; the long text grown by the
           layout routine; "next";
  "/P":    the printable document shows each answer in its widget: the cards on their ranks, the
           slider at its position, four stars (read-only), the colour; the layout routine ran;
  page 20: stars without Prototype: "$" stays jQuery's and the designer's "$" head script runs;
           "finish" stores every answer exactly.

No page logs a console error. Run by CTest through the browser harness (tests/browser) with
--writer (the store writer) and --run (oxbrow-survey-run)."""

import os
import shutil
import sys
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import BrowserSession, run  # noqa: E402
from survey_run_browser_test import (SurveyRun, dump, extra_args, prepare_run, shown_page, submit,  # noqa: E402
                                     value, wait_loaded)

COLOUR = 'Sky "blue"'
# How far the layout routine grew the note designed 20 pixels high.
NOTE_HEIGHT = ("var all = document.querySelectorAll('[data-kivo-height]');"
               "for (var i = 0; i < all.length; i++) { var x = all[i];"
               " if (x.textContent.indexOf('A note that needs') >= 0 && x.querySelector('[data-kivo-height]') == null)"
               "  return parseInt(x.getAttribute('data-kivo-height'), 10); }"
               "return null;")
AREA_TEXT = "var e = document.getElementById(arguments[0]); return e == null ? null : e.textContent;"


def expect_no_console_errors(browser, where):
    errors = [e for e in browser.read_console() if e.get("level") == "SEVERE"]
    browser.expect(not errors, "console errors on %s: %r" % (where, errors))
    browser.console.clear()


def drag(browser, source_id, target_id):
    """Drags an element onto another with the mouse, in small steps as a hand does."""
    source = browser.driver.find_element(By.ID, source_id)
    target = browser.driver.find_element(By.ID, target_id)
    actions = ActionChains(browser.driver)
    actions.move_to_element(source).click_and_hold().move_by_offset(5, 5).move_by_offset(5, 5)
    actions.move_to_element(target).move_by_offset(1, 1).release().perform()
    # The dragged card flies back to its place (an effect of the page scripts) before the next drag.
    time.sleep(1)


def main(args):
    root, data, temp = prepare_run(args, "mixed")
    survey = None
    try:
        with BrowserSession() as browser:
            survey = SurveyRun(args, data, temp)
            base = survey.url[:survey.url.index("HE?")]
            browser.driver.get(survey.url)
            wait_loaded(browser)
            browser.expect_equal(shown_page(browser), 10, "first page")
            expect_no_console_errors(browser, "the page")
            browser.expect_equal(browser.script("return window.$ === window.jQuery"), False,
                                 "jQuery leaves $ to the page scripts")
            browser.expect_equal(browser.script("return typeof Draggable + typeof Control.Slider"), "functionfunction",
                                 "the page scripts loaded")
            browser.expect((browser.script(NOTE_HEIGHT) or 0) > 20, "the note grown by the layout routine")

            # The ranking (Prototype): "Dogs" first, "Cats" second.
            drag(browser, "DnDRank_50_52__draggable", "DnDRank_50_1__droparea")
            drag(browser, "DnDRank_50_51__draggable", "DnDRank_50_2__droparea")
            browser.expect_equal([browser.script("return document.getElementById(arguments[0]).checked", e)
                                  for e in ("Id_52_521", "Id_51_512")], [True, True], "the ranks' options")
            browser.expect("Dogs" in (browser.script(AREA_TEXT, "DnDRank_50_1__droparea_content") or ""),
                           "Dogs dropped on rank 1")

            # The slider (Prototype): its fourth tick.
            browser.script("SetSlider20Value(3);")
            browser.expect_equal(browser.script("return document.getElementById('Id_20_204').checked"), True,
                                 "the slider's position")

            # The stars (jQuery): four.
            browser.driver.find_element(By.CSS_SELECTOR, "#rating23 [data-score='4']").click()
            browser.expect_equal(value(browser, "Id_23_239"), "4", "the rating's list")

            # The select2 list (jQuery).
            browser.driver.find_element(By.CSS_SELECTOR, "#Id_6_601 + .select2-container .select2-selection").click()
            option = WebDriverWait(browser.driver, 10).until(lambda d: [
                o for o in d.find_elements(By.CSS_SELECTOR, ".select2-results__option") if o.text == COLOUR])
            option[0].click()
            browser.expect_equal(value(browser, "Id_6_601"), "603", "the list's value")
            expect_no_console_errors(browser, "the answered page")

            submit(browser, "TButtonItemX1")
            browser.expect_equal(shown_page(browser), 20, "second page")
            # Stars but no Prototype: "$" stays jQuery's, and the designer's "$" script runs.
            browser.expect_equal(browser.script("return [window.$ === window.jQuery, window.designerStars]"),
                                 [True, 1], "the designer's $ script on a page without Prototype")
            expect_no_console_errors(browser, "the second page")

            # The printable document: every answer in its widget.
            browser.driver.get(base + "P?P=20&D=print")
            wait_loaded(browser)
            browser.expect_equal(browser.script("return document.getElementById('printedPage').style.display"),
                                 "block", "the printed pages shown")
            browser.expect("Dogs" in (browser.script(AREA_TEXT, "DnDRank_50_1__droparea_content") or ""),
                           "printed rank 1: " + repr(browser.script(AREA_TEXT, "DnDRank_50_1__droparea_content")))
            browser.expect("Cats" in (browser.script(AREA_TEXT, "DnDRank_50_2__droparea_content") or ""),
                           "printed rank 2: " + repr(browser.script(AREA_TEXT, "DnDRank_50_2__droparea_content")))
            browser.expect_equal(browser.script("return [slider20.value, document.getElementById('slider20answered')"
                                                ".style.display]"), [3, "block"], "the printed slider")
            browser.expect_equal(browser.script("return jQuery('#rating23 .raty-on').length"), 4, "the printed stars")
            browser.expect_equal(browser.script("var e = document.querySelector('.select2-selection__rendered');"
                                                "return e == null ? null : e.textContent"), COLOUR,
                                 "the printed colour")
            browser.expect((browser.script(NOTE_HEIGHT) or 0) > 20, "the printed note grown by the layout routine")
            expect_no_console_errors(browser, "the printable document")

            browser.driver.get(base + "HE?P=20&D=back")
            wait_loaded(browser)
            browser.driver.find_element(By.NAME, "TButtonItemX2").click()
            browser.expect_equal(survey.process.wait(timeout=30), 0, "the run's exit after the finish")
            survey = None
            answers = dump(args, data)["status"]["answers"]
            browser.expect_equal(answers, {"6": {"603": ""}, "20": {"204": ""}, "23": {"234": ""},
                                           "51": {"512": ""}, "52": {"521": ""}}, "stored answers")
    finally:
        if survey is not None:
            survey.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run(main, extra=extra_args)
