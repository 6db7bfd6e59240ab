"""The page routines in a real browser: a page written by the C++ script builders (the writer
program) is loaded in headless Chromium with the page script library, the routines are called
or triggered by clicks, and the DOM changes are checked. Any console error fails the test."""

import os
import shutil

from selenium.webdriver.common.by import By

from harness import BrowserSession, run, write_pages

LIBRARIES = {
    "prototype.js": "/usr/share/javascript/prototype/prototype.js",
    "builder.js": "/usr/share/javascript/scriptaculous/builder.js",
    "effects.js": "/usr/share/javascript/scriptaculous/effects.js",
    "dragdrop.js": "/usr/share/javascript/scriptaculous/dragdrop.js",
}


def main(args):
    with BrowserSession() as b:
        write_pages(args, b.folder)
        for name, path in LIBRARIES.items():
            shutil.copy(path, os.path.join(b.folder, name))
        b.open("page.html")

        js = b.script
        cls = lambda i: js("return document.getElementById(arguments[0]).className", i)
        checked = lambda i: js("return document.getElementById(arguments[0]).checked", i)
        display = lambda i: js("return document.getElementById(arguments[0]).style.display", i)
        click = lambda i: b.driver.find_element(By.ID, i).click()

        # Checking an answer by its label: the radio is checked, the question refreshed and the
        # web-2 classes swapped for every answer of the question.
        click("Lab_5_1")
        b.expect(checked("Id_5_1"), "radio checked by its label")
        b.expect_equal(cls("Lab_5_1"), "answer web2on", "checked answer's class")
        b.expect_equal(cls("Lab_5_2"), "answer web2off", "other answer's class")
        click("Lab_5_2")
        b.expect(checked("Id_5_2") and not checked("Id_5_1"), "second radio checked, first unchecked")
        b.expect_equal((cls("Lab_5_1"), cls("Lab_5_2")), ("answer web2off", "answer web2on"), "classes swapped")
        b.expect_equal(js("return refreshed"), ["TSingleChoiceAnswerItemX5_"] * 2, "refresh per click")

        # A check box toggles; a disabled one is left alone and nothing is refreshed.
        click("Lab_6_1")
        b.expect(checked("Id_6_1") and cls("Lab_6_1") == "web2on", "check box on")
        click("Lab_6_1")
        b.expect(not checked("Id_6_1") and cls("Lab_6_1") == "web2off", "check box off again")
        js("refreshed = []")
        click("Lab_6_2")
        b.expect(not checked("Id_6_2"), "disabled input unchanged")
        b.expect_equal(js("return refreshed"), [], "no refresh for a disabled input")
        click("Lab_6_3")
        b.expect(checked("Id_6_3"), "CheckAnswerLite checks")
        b.expect_equal(js("return refreshed"), [], "CheckAnswerLite does not refresh")

        # Showing and hiding.
        js("ShowHideKivoElements('oneDiv', true)")
        b.expect_equal(display("oneDiv"), "none", "element hidden")
        js("ShowHideKivoElements('oneDiv', false)")
        b.expect_equal(display("oneDiv"), "", "element shown")
        js("ShowHideKivoElementsContent('oneDiv', true)")
        b.expect_equal(display("inner1"), "none", "the only inner div hidden")
        js("ShowHideKivoElementsContent('twoDivs', true)")
        b.expect_equal((display("inner2"), display("inner3")), ("", ""), "two inner divs: nothing")
        js("ShowHideKivoElementsContent('oneImg', true)")
        b.expect_equal(display("img1"), "none", "the only image hidden")
        js("ShowHideKivoElementsContent('oneImg', false)")
        b.expect_equal(display("img1"), "", "the only image shown")

        b.expect_equal(js("return GetIDFromDropArea('mlOnly')"), "badId", "only multilingual texts")
        b.expect_equal(js("return GetIDFromDropArea('withAnswer')"), "Id_9_2__dragged", "dropped answer found")

        # The client clock, at fixed instants.
        times = js("""
            var RealDate = Date, out = [];
            [[9, 5, 7, 4], [14, 30, 25, 123], [0, 0, 0, 40]].forEach(function (t) {
              Date = function () { return new RealDate(2024, 0, 1, t[0], t[1], t[2], t[3]); };
              out.push(GetClientTime());
            });
            Date = RealDate;
            return out;""")
        b.expect_equal(times, ["090507004", "0143025123", "000000040"], "client time texts")

        # Enter is blocked in a text input, other keys are not.
        blocked = js("""
            var input = document.getElementById('typed'), out = [];
            [13, 65].forEach(function (code) {
              var e = new KeyboardEvent('keypress', {keyCode: code, which: code, bubbles: true, cancelable: true});
              input.dispatchEvent(e);
              out.push(e.defaultPrevented);
            });
            return out;""")
        b.expect_equal(blocked, [True, False], "Enter blocked, A passes")

        # A typed text is held to its limit in characters, a character outside the BMP counting
        # once (maxlength would count it twice): what goes beyond is dropped before the caret.
        limited = js("""
            var out = [];
            function type(id, before, caret, inserted) {
              var e = document.getElementById(id);
              e.value = before; e.focus(); e.setSelectionRange(caret, caret);
              document.execCommand('insertText', false, inserted);
              out.push([e.value, e.selectionStart]);
            }
            type('limited', '', 0, '\\ud83d\\ude00\\ud83d\\ude00\\ud83d\\ude00\\ud83d\\ude00\\ud83d\\ude00');
            type('limited', '\\ud83d\\ude00\\ud83d\\ude00\\ud83d\\ude00\\ud83d\\ude00', 8, 'ab');
            type('limited', 'abcd', 2, '\\ud83d\\ude00xyz');
            type('limited', 'abcde', 0, 'z');
            type('limitedArea', 'a\\nb', 3, 'cdef');
            return out;""")
        b.expect_equal(limited, [["\U0001F600" * 5, 10], ["\U0001F600" * 4 + "a", 9], ["ab\U0001F600cd", 4],
                                 ["abcde", 0], ["a\nbcd", 5]], "texts held to five characters")
        # An input method's text is held once it is committed, not cut while it is composed (which
        # would leave the raw composition in the field in place of the committed text).
        composed = []
        for field in ("limited", "limitedArea"):
            js("var e = document.getElementById(arguments[0]); e.value = 'abcd'; e.focus();"
               "e.setSelectionRange(4, 4);", field)
            for text in ("x", "xyz"):
                b.driver.execute_cdp_cmd("Input.imeSetComposition",
                                         {"text": text, "selectionStart": len(text), "selectionEnd": len(text)})
            b.driver.execute_cdp_cmd("Input.insertText", {"text": "XYZ"})
            composed.append(js("var e = document.getElementById(arguments[0]);"
                               "return [e.value, e.selectionStart];", field))
        b.expect_equal(composed, [["abcdX", 5], ["abcdX", 5]], "composed text held once committed")

        # Single-choice drag and drop: a second drop shows the first answer's draggable again.
        js("DropOn7($('Id_7_1__draggable'), $('Q7__droparea'))")
        b.expect(checked("Id_7_1"), "dropped answer checked")
        b.expect_equal(display("Id_7_1__draggable"), "none", "dragged answer hidden")
        b.expect_equal(js("return $('Id_7_1__dragged').className"), "drop71", "copy class")
        b.expect_equal(js("return $('ML_71__dragged') != null"), True, "inner div renamed")
        b.expect_equal(js("return $('Id_7_1__dragged').style.height"), "30px", "copy height")
        js("DropOn7($('Id_7_2__draggable'), $('Q7__droparea'))")
        b.expect(js("return $('Id_7_1__dragged') == null && $('Id_7_2__dragged') != null"), "copy replaced")
        b.expect_equal(display("Id_7_1__draggable"), "", "first answer shown again")
        b.expect(checked("Id_7_2"), "second answer checked")
        b.expect_equal(js("return refreshed.slice(-1)[0]"), "TDnDSingleChoiceAnswerItemX7_", "drop refresh")
        js("$('Id_7_1').disabled = true; DropOn7($('Id_7_1__draggable'), $('Q7__droparea'))")
        b.expect(js("return $('Id_7_1__dragged') == null"), "no drop on a disabled input")
        js("Initializing = true; DropOn7($('Id_7_1__draggable'), $('Q7__droparea')); Initializing = false")
        b.expect(js("return $('Id_7_1__dragged') != null"), "drop on a disabled input while initializing")

        # Multiple choice with an exclusive answer.
        js("DropOn8($('Id_8_1__draggable'), $('Q8__droparea')); DropOn8($('Id_8_2__draggable'), $('Q8__droparea'))")
        b.expect(checked("Id_8_1") and checked("Id_8_2"), "two answers dropped")
        b.expect_equal(display("ML_80"), "none", "placeholder hidden")
        b.expect_equal(js("return $('Id_8_2__dragged').className"), "dragged_class_8", "copy class")
        b.expect_equal(js("return $('Id_8_2__dragged').firstDescendant().className"), "drop82", "inner class")
        js("DropOn8($('Id_8_3__draggable'), $('Q8__droparea'))")
        b.expect(not checked("Id_8_1") and not checked("Id_8_2") and checked("Id_8_3"), "exclusive clears others")
        b.expect(js("return $('Id_8_1__dragged') == null && $('Id_8_3__dragged') != null"), "copies follow")
        js("DropOn8($('Id_8_1__draggable'), $('Q8__droparea'))")
        b.expect(checked("Id_8_1") and not checked("Id_8_3"), "a normal answer clears the exclusive one")
        js("DropOn8Delete($('Id_8_1__dragged'), $('Q8__droparea'))")
        b.expect(not checked("Id_8_1"), "taken back")
        b.expect_equal(display("ML_80"), "", "placeholder shown again")
        b.expect_equal(display("Id_8_1__draggable"), "", "draggable shown again")

        # Ranking: a drop on the area the item already holds does nothing; a drop from one area
        # onto an occupied one swaps the two items.
        js("refreshed = []")
        js("DropOn20($('DnDRank_20_31__draggable'), $('DnDRank_20_1__droparea'))")
        b.expect(checked("Id_31_311"), "item 31 ranked first")
        b.expect_equal(display("ML_201"), "none", "rank placeholder hidden")
        b.expect_equal(js("return GetIDFromDropArea('DnDRank_20_1__droparea_content')"), "DnDRank_20_31__dragged",
                       "copy in the first area")
        b.expect_equal(js("return refreshed"), ["TSingleChoiceAnswerItemX31_"], "rank refresh name")
        js("DropOn20($('DnDRank_20_31__dragged'), $('DnDRank_20_1__droparea'))")
        b.expect_equal(len(js("return refreshed")), 1, "drop on its own area does nothing")
        js("DropOn20($('DnDRank_20_32__draggable'), $('DnDRank_20_2__droparea'))")
        b.expect(checked("Id_32_322"), "item 32 ranked second")
        js("DropOn20($('DnDRank_20_31__dragged'), $('DnDRank_20_2__droparea'))")
        b.expect(checked("Id_31_312") and not checked("Id_31_311"), "item 31 now second")
        b.expect(checked("Id_32_321") and not checked("Id_32_322"), "item 32 now first")
        b.expect_equal((js("return GetIDFromDropArea('DnDRank_20_1__droparea_content')"),
                        js("return GetIDFromDropArea('DnDRank_20_2__droparea_content')")),
                       ("DnDRank_20_32__dragged", "DnDRank_20_31__dragged"), "copies swapped")
        js("DropOn20Delete($('DnDRank_20_32__dragged'), $('DnDRank_20_1__droparea'))")
        b.expect(not checked("Id_32_321"), "taken back")
        b.expect_equal((display("ML_201"), display("DnDRank_20_32__draggable")), ("", ""), "placeholder and item shown")

        # The date picker: the field's date opens its month, a click on a day fills the field,
        # closes the picker and refreshes the text box.
        js("document.getElementById('Id_5_1').value = '03/02/2024'; displayDatePicker5('Id_5_1')")
        b.expect_equal(js("return document.getElementById('datepicker').style.visibility"), "visible", "picker shown")
        b.expect("IDML=201" in js("return document.getElementById('datepicker').innerHTML"), "February's name tag")
        b.driver.find_element(By.XPATH, "//div[@id='datepicker']//td[normalize-space(text())='10']").click()
        b.expect_equal(js("return document.getElementById('Id_5_1').value"), "10/02/2024", "date chosen")
        b.expect_equal(js("return document.getElementById('datepicker').style.display"), "none", "picker closed")
        b.expect_equal(js("return refreshed.slice(-1)[0]"), "TTextBoxItemX5_1", "text box refreshed")
        b.expect_equal(js("return getDateString5(new Date(2024, 11, 25))"), "25/12/2024", "day/month/year text")
        # Every week of a month is a row of seven cells, the last one filled up with empty cells,
        # and no empty row follows a month that ends on a Saturday: February 2024 ends on a
        # Thursday, August 2024 on a Saturday, September 2024 starts on a Sunday and ends on a
        # Monday.
        weeks = js("""
            var out = [];
            [[2024, 1], [2024, 7], [2024, 8]].forEach(function (m) {
              refreshDatePicker5('Id_5_1', m[0], m[1], 1);
              var rows = document.getElementById('datepicker').getElementsByTagName('tr'), cells = [];
              for (var i = 2; i < rows.length - 1; i++)
                cells.push(rows[i].getElementsByTagName('td').length);
              out.push(cells);
            });
            return out;""")
        b.expect_equal(weeks, [[7] * 5, [7] * 5, [7] * 5], "weeks of seven cells, no empty row")

        # Layout growth: the grown element pushes the one below it down, not the one beside it,
        # and the container grows with it.
        js("manageOverlaps()")
        top = lambda i: js("return document.getElementById(arguments[0]).style.top", i)
        attr = lambda i, a: js("return document.getElementById(arguments[0]).getAttribute(arguments[1])", i, a)
        b.expect_equal(attr("grower", "data-kivo-height"), "90", "grown height recorded")
        b.expect_equal((top("below"), attr("below", "data-kivo-top"), attr("below", "data-kivo-offset")),
                       ("160px", "160", "50"), "element below moved down")
        b.expect_equal(top("beside"), "0px", "element beside stays")
        b.expect_equal(js("return document.getElementById('top').style.height"), "190px", "container grows")
        b.expect_equal(attr("top", "data-kivo-height"), "190", "container height recorded")
        js("manageOverlaps()")
        b.expect_equal(top("below"), "160px", "a second run moves nothing more")


if __name__ == "__main__":
    run(main)
