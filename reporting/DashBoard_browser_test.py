"""The fixture dashboard in a real browser: its fragments (written by the C++ page writer) are
filled in as the hosting server fills its tags, parsed as HTML5 by html5lib, and loaded in
headless Chromium inside a minimal page whose script functions are stubs that record their
calls. A filter value posted with markup comes back as the input's value and runs nothing. Any
console error fails the test."""

import base64
import os
import re

import html5lib
from selenium.webdriver.common.by import By

from harness import BrowserSession, BrowserTestFailure, run, write_pages

GIF = base64.b64decode("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7")

STUBS = """
var calls = [];
// Handlers whose first argument is the event record the others only.
function record(name, skip) {
  return function () { calls.push([name].concat([].slice.call(arguments, skip || 0))); };
}
var ChangePage = record('ChangePage', 1), RefreshElement = record('RefreshElement'),
    RefreshElements = record('RefreshElements'), ClearFilters = record('ClearFilters'),
    hidefilters = record('hidefilters'), showfilters = record('showfilters'),
    SetCurrentShowedDiv = record('SetCurrentShowedDiv'), ExposeList = record('ExposeList', 1),
    NoEvent = record('NoEvent', 1), checkUncheckAll = record('checkUncheckAll'), CheckAndFill = record('CheckAndFill'),
    fillInput = record('fillInput'), updateFiltersAbstract = record('updateFiltersAbstract'),
    DisableEnterKeyPress = record('DisableEnterKeyPress', 1), ImageOnLoad = record('ImageOnLoad', 1);
function FormSubmit(event, page) { calls.push(['FormSubmit', page]); }
function UpdateHiddenValue(name, value) { calls.push(['UpdateHiddenValue', name, value]); }
"""

SERVER_TAGS = [
    (r"<#Onclick>", ""),
    (r"<#CONTENT>", ""),
    (r"<#DBEURL IDDBE=\d+>", "blank.gif"),
    (r"<#HTML_REP_URL>", ""),
    (r"<#TH_IMG_[A-Z]+>|<#THM_IMG_[A-Z]+>", "blank.gif"),
    (r"<#InvalidLogin>", "hidden"),
    (r"<#DASHB_FORGOT_PASS_LINK [^>]*>", "forgot.html"),
    (r"<#DashBoard_URL IDP=(-?\d+)>", r"answers.html?IDP=\1"),
]


def fill_server_tags(text):
    for pattern, value in SERVER_TAGS:
        text = re.sub(pattern, value, text)
    left = re.findall(r"<#[^>]*>", text)
    if left:
        raise BrowserTestFailure("server tags left unfilled: %r" % left[:5])
    return text


def parse_strict(text, what, document=False):
    parser = html5lib.HTMLParser(strict=True)
    try:
        parser.parse(text) if document else parser.parseFragment(text)
    except Exception as error:  # html5lib raises ParseError with the position
        raise BrowserTestFailure("%s does not parse as HTML5: %s" % (what, error))


def main(args):
    with BrowserSession() as b:
        write_pages(args, b.folder)
        with open(os.path.join(b.folder, "fragments.html"), encoding="utf-8") as f:
            fragments = fill_server_tags(f.read())
        with open(os.path.join(b.folder, "design.html"), encoding="utf-8") as f:
            design = f.read()
        parse_strict(fragments, "the server-mode fragments")
        parse_strict(design.replace("<#CONTENT>", "").replace("<#THM_IMG_CBOX>", ""), "the design view")
        for name in ("blank.gif", "ajax-loader.gif"):
            b.write_file(name, GIF)
        page = ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Dashboard</title>"
                "<script>" + STUBS + "</script></head><body><form>" + fragments + "</form></body></html>")
        parse_strict(page, "the page", document=True)
        b.write_file("page.html", page)
        b.open("page.html")

        js = b.script
        value = js("return document.getElementById('DF_15_100_open').value")
        b.expect_equal(value, "\"><script>window.injected=1</script>", "posted filter value comes back as text")
        b.expect_equal(js("return typeof window.injected"), "undefined", "posted markup runs nothing")
        b.expect_equal(js("return document.getElementById('DF_15_100_op_comp').value"), "4", "posted operator")
        b.expect(js("return document.getElementById('DF_20_101_201').checked"), "posted answer checked")
        b.expect(not js("return document.getElementById('DF_20_101_202').checked"), "other answer unchecked")
        b.expect_equal(js("return document.querySelector('label[for=DF_20_101_202]').textContent"), "Blue <b>",
                       "answer label shown as text")

        b.driver.find_element(By.ID, "linkpage4").click()
        b.expect_equal(js("return calls[calls.length - 1]"), ["FormSubmit", 4], "menu tab submits its page")
        b.driver.find_element(By.ID, "Filter").click()
        b.expect_equal(js("return calls[calls.length - 1][0]"), "RefreshElements", "filter button refreshes")

        table = "TDBEDataView_TDBCContent_17"
        rows = js("return document.querySelectorAll('#loadedTable .table_dataview td.FiCell').length")
        b.expect_equal(rows, 2, "one page of two rows with their links")
        b.expect_equal(js("return document.getElementById(arguments[0]).value", table + "DvPage"), "1", "page")
        b.expect_equal(js("return document.querySelector('#loadedTable li.currentPage').textContent"), "2",
                       "current page in the pager")
        b.driver.find_element(By.CSS_SELECTOR, "#loadedTable th.sortAsc").click()
        b.expect_equal(js("return calls.slice(-3)"),
                       [["UpdateHiddenValue", table + "SortCol", "0"], ["UpdateHiddenValue", table + "SortOrder", "-1"],
                        ["RefreshElement", table]], "header click asks for the other direction")
        link = js("return document.querySelector('#loadedTable td.FiCell a').getAttribute('href')")
        b.expect(re.match(r"^answers\.html\?IDP=3&IDFI=30&IDC=9&IDRS=3&idH=[0-9A-F]{32}$", link or ""),
                 "signed row link: %r" % link)


if __name__ == "__main__":
    run(main)
