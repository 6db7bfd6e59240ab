"""Pages of items in headless Chromium: every input carries the form name under which the answer
step reads it, the inputs and widgets work (a slider is moved, answers are dragged onto their drop
areas, cards onto their ranks, a date is picked, a rating is given, cascading lists are picked), the form posts them under those names, and the
console stays free of errors.

Run by CTest through the browser harness (tests/browser)."""

import hashlib
import os
import re
import sys
import tempfile
import urllib.parse

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.support.wait import WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import BrowserSession, run, write_pages  # noqa: E402
from served_items import (JQUERY, PAGE_LIBRARIES, RATY_STAND_IN, SELECT2, SELECT2_CSS,  # noqa: E402
                          fill_serve_tags, page_document, widget_document)

# What the page's served script gives the cascading request.
CASCADING_PAGE_SCRIPT = "function CreateXMLHttpRequest() { return new XMLHttpRequest(); }\n"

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
    written = {}
    with tempfile.TemporaryDirectory(prefix="oxbrow-item-pages-") as pages:
        write_pages(args, pages)
        for name in ("page-body.html", "page-style.css", "widgets-body.html", "widgets-style.css",
                     "widgets-script.js", "ratings-body.html", "ratings-style.css", "ratings-script.js",
                     "cascade-first.json", "cascade-31"):
            with open(os.path.join(pages, name), encoding="utf-8") as f:
                written[name] = f.read()
    with open(SELECT2_CSS, encoding="utf-8") as f:
        select2_css = f.read()
    # The server's combo tag of the cascading levels, as a stand-in: select2 on each level, the
    # first with its options; a change of the first asks for the options of the second.
    combo_tags = {
        "31": "<script>jQuery(function() { jQuery('#Id_31_310').select2({width: '100%%', data: %s})"
              ".val(null).trigger('change.select2').on('change', function() { "
              "sendCascadingDropdownsQuestionContext('31', 'Id_32_320'); }); });</script>"
              % fill_serve_tags(written["cascade-first.json"]),
        "32": "<script>jQuery(function() { jQuery('#Id_32_320').select2({width: '100%', data: []}); });</script>",
    }
    written["ratings-body.html"] = re.sub(
        r"<#ComboBoxQuestion IDQuestion=(\d+)[^>]*>", lambda m: combo_tags[m.group(1)], written["ratings-body.html"])
    body, css = written["page-body.html"], written["page-style.css"]
    files = {
        "page.html": page_document(body, css),
        "posted.html": "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Posted</title></head>"
        "<body>posted</body></html>",
        "widgets.html": widget_document(
            written["widgets-body.html"], written["widgets-style.css"], PAGE_LIBRARIES,
            "var dndeffects = {}, Initializing = false, lastHECall = 0, minHECall = 0;\n"
            + fill_serve_tags(written["widgets-script.js"]), "InitWidgets();"),
        "ratings.html": widget_document(
            written["ratings-body.html"], written["ratings-style.css"] + "\n" + select2_css,
            [JQUERY, SELECT2], CASCADING_PAGE_SCRIPT + fill_serve_tags(
                written["ratings-script.js"].replace("<#FilterCascadingQuestionURL>", "cascade-")), ""),
        "cascade-31": fill_serve_tags(written["cascade-31"]),
    }
    for path in PAGE_LIBRARIES + [JQUERY, SELECT2]:
        with open(path, encoding="utf-8") as f:
            files[os.path.basename(path)] = f.read()
    files["jquery.js"] += RATY_STAND_IN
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
        # The serving code marks the option whose digest is that of the answer's text, which is
        # what the browser posts for the option: its text with the blanks at its ends dropped and
        # the runs inside made one space.
        posted_values = browser.script(
            "return Array.from(document.getElementById('Id_8_20').options).slice(1).map(o => o.value);")
        browser.expect_equal(posted_values, ["Red", "Green & <blue>", "Light blue", "Print&copy service"],
                             "values of the combo box (an \"&\" is not read as a character reference)")
        digests = re.findall(r"<option<#listValue ID=20 Value=([0-9A-Fa-f]+)>", body)
        entities = lambda text: text.replace('"', "&quot;").replace("<", "&lt;").replace(">", "&gt;")
        browser.expect_equal([d.lower() for d in digests],
                             [hashlib.md5(entities(v).encode("utf-8")).hexdigest() for v in posted_values],
                             "each option's digest is that of the text the browser posts for it")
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

        check_widgets(browser)
        check_ratings(browser)


def posted_fields(browser):
    browser.script("document.getElementById('answers').submit();")
    browser.script("return document.readyState;")
    return urllib.parse.parse_qs(urllib.parse.urlparse(browser.driver.current_url).query, keep_blank_values=True)


def check_widgets(browser):
    browser.open("widgets.html")
    js = browser.script
    checked = lambda i: js("return document.getElementById(arguments[0]).checked;", i)
    # The slider: its answers are hidden radio inputs; picking the third position checks it and
    # shows the answered cursor.
    browser.expect_equal(
        js("return Array.from(document.getElementsByName('TSingleChoiceAnswerItemX20_')).map(e => e.value);"),
        ["201", "202", "203", "204", "205"], "the slider's positions")
    browser.driver.find_element(By.CSS_SELECTOR, "[onclick='SetSlider20Value(2);']").click()
    browser.expect(checked("Id_20_203"), "the picked position is checked")
    browser.expect_equal(js("return $('slider20answered').style.display;"), "block", "answered cursor shown")
    browser.expect_equal(js("return $('slider20init').style.display;"), "none", "first cursor hidden")
    # Moving the answered cursor to the last tick moves the answer with it.
    handle = browser.driver.find_element(By.ID, "slider20answered")
    last = browser.driver.find_element(By.CSS_SELECTOR, "[onclick='SetSlider20Value(4);']")
    ActionChains(browser.driver).drag_and_drop(handle, last).perform()
    browser.expect(checked("Id_20_205"), "the slider moved to the last position")

    # Drag and drop: an answer dragged onto the drop area is chosen.
    def drag(source, target):
        # Held, moved a little (the drag starts), then over the area and released.
        ActionChains(browser.driver).click_and_hold(browser.driver.find_element(By.ID, source)) \
            .move_by_offset(5, 5).move_to_element(browser.driver.find_element(By.ID, target)) \
            .move_by_offset(2, 2).release().perform()
        # A drag starts only once the previous one's way back has ended.
        WebDriverWait(browser.driver, 10).until(
            lambda d: d.execute_script("return Effect.Queues.get('_draggable').effects.length == 0;"))
    drag("Id_21_212__draggable", "Q21__droparea")
    browser.expect(checked("Id_21_212") and not checked("Id_21_211"), "the dropped single answer is chosen")
    browser.expect(js("return $('Id_21_212__dragged') != null;"), "a copy stands in the drop area")
    drag("Id_26_261__draggable", "Q26__droparea")
    drag("Id_26_262__draggable", "Q26__droparea")
    browser.expect(checked("Id_26_261") and checked("Id_26_262"), "both multiple answers dropped")

    # The rank: each card dropped on a rank checks that card's hidden option of the rank; a card
    # dropped where another lies swaps them.
    drag("DnDRank_50_51__draggable", "DnDRank_50_2__droparea")
    drag("DnDRank_50_52__draggable", "DnDRank_50_1__droparea")
    browser.expect(checked("Id_51_512") and checked("Id_52_521"), "the cards ranked second and first")
    browser.expect(js("return $('DnDRank_50_51__dragged') != null;"), "a copy of the card stands in its rank")
    drag("DnDRank_50_51__dragged", "DnDRank_50_1__droparea")
    browser.expect(checked("Id_51_511") and checked("Id_52_522"), "the cards swapped ranks")

    # The date picker: the calendar picture opens it, a day fills the date box.
    browser.driver.find_element(By.CSS_SELECTOR, "img[onclick*='displayDatePicker22']").click()
    browser.expect_equal(js("return document.getElementById('datepicker').style.visibility;"), "visible",
                         "the picker opens")
    browser.driver.find_element(By.XPATH, "//div[@id='datepicker']//td[normalize-space(text())='10']").click()
    picked = js("return document.getElementById('Id_22_221').value;")
    browser.expect(re.fullmatch(r"10/\d\d/\d{4}", picked or "") is not None, "day, month, year picked: %r" % picked)

    # Picture choices show their pictures; their inputs post as the plain choices' do.
    browser.expect_equal(js("return document.querySelectorAll('#qid27q img, #qid28q img, #qid29q img').length;"), 6,
                         "the picture choices' pictures")
    js("document.getElementById('Id_27_272').click(); document.getElementById('Id_28_281').click();")

    posted = posted_fields(browser)
    browser.expect_equal((posted.get("TSingleChoiceAnswerItemX27_"), posted.get("TMultipleChoiceAnswerItemX28_")),
                         (["272"], ["281"]), "posted picture choices")
    browser.expect_equal(posted.get("TSingleChoiceAnswerItemX20_"), ["205"], "posted slider position")
    browser.expect_equal(posted.get("TSingleChoiceAnswerItemX21_"), ["212"], "posted dropped answer")
    browser.expect_equal(posted.get("TMultipleChoiceAnswerItemX26_"), ["261", "262"], "posted dropped answers")
    browser.expect_equal(posted.get("TTextBoxItemX22_221"), [picked], "posted date")
    browser.expect_equal((posted.get("TSingleChoiceAnswerItemX51_"), posted.get("TSingleChoiceAnswerItemX52_")),
                         (["511"], ["522"]), "posted ranks")
    browser.expect("TUploadAnswerItemX25_251" in posted, "the upload input posts under its name")


def check_ratings(browser):
    browser.open("ratings.html")
    js = browser.script
    browser.expect_equal(js("return jQuery('#rating23 .score').length;"), 5, "five stars")
    browser.expect_equal(js("return jQuery('#rating24 .score').length;"), 11, "eleven cells with the zero")
    # The stand-in's scores sit under the widget's own styles; they are clicked from the page.
    js("jQuery(\"#rating23 .score[data-score='4']\").trigger('click');")
    js("jQuery(\"#rating24 .score[data-score='0']\").trigger('click');")
    browser.expect_equal(js("return calls.filter(c => c == 'RefreshFields').length;"), 4,
                         "each pick refreshes the page (the select's change and the widget's click)")
    # The cascading drop-downs: a town picked in the first list, the second list gets the options
    # that town allows from the server, one of them is picked.
    def pick(select_id, text):
        browser.driver.find_element(
            By.CSS_SELECTOR, "#%s + .select2 .select2-selection" % select_id).click()
        WebDriverWait(browser.driver, 10).until(lambda d: d.find_elements(
            By.XPATH, "//li[contains(@class, 'select2-results__option') and text()='%s']" % text))[0].click()
    pick("Id_31_310", "Text 3101")
    WebDriverWait(browser.driver, 10).until(
        lambda d: d.execute_script("return jQuery('#Id_32_320 option').length;") == 2)
    browser.expect_equal(js("return jQuery('#Id_32_320 option').map(function() { return this.value; }).get();"),
                         ["21", "23"], "the second list offers what the first choice allows")
    browser.expect("Id_31_310=11" in browser.server.posted.get("/cascade-31", [""])[0],
                   "the filter request carries the first choice")
    pick("Id_32_320", "Text 3203")

    posted = posted_fields(browser)
    browser.expect_equal((posted.get("TComboBoxForSCCQIItemX31_310"), posted.get("TComboBoxForSCCQIItemX32_320")),
                         (["11"], ["23"]), "posted cascading choices")
    browser.expect_equal(posted.get("TStarsContainerItemX23_239"), ["4"], "posted stars")
    browser.expect_equal(posted.get("TDigitalContainerItemX24_259"), ["0"], "posted digital score")


if __name__ == "__main__":
    run(main)
