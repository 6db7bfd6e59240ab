"""What the serving code does to the items' HTML before a browser sees it, for the checks of the
page items: every serve-time tag "<#Name params>" is filled as for a respondent who has not
answered yet (a text for a multilingual text, a one-pixel picture for a picture address, nothing
for the rest), and a page of items is put inside a document with its style sheet and a form."""

import re

SERVE_TAG = re.compile(r"<#([A-Za-z0-9]+)([^>]*)>")
PIXEL = "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"


def fill_serve_tags(html):
    def fill(match):
        name, params = match.group(1), match.group(2)
        if name in ("MLText", "CalendarMLText"):
            number = re.search(r"IDML=(-?\d+)", params)
            return "Text %s" % (number.group(1) if number else "")
        if name in ("Image", "RadioImage", "CheckboxImage", "Transparent"):
            return PIXEL
        return ""

    return SERVE_TAG.sub(fill, html)


# The functions the page's served scripts define, as stand-ins that record their calls.
PAGE_SCRIPT = """
var calls = [];
var web2effects = {3: [], 4: [], 5: [], 6: [], 8: [], 10: []};
function record(name) { return function() { calls.push(name); }; }
var CheckAnswer = record('CheckAnswer'), CheckAnswerLite = record('CheckAnswerLite'),
    UpdateQuestion = record('UpdateQuestion'), RefreshFields = record('RefreshFields'),
    NextPageIfEnabled = record('NextPageIfEnabled'), CloseSurveyIfEnabled = record('CloseSurveyIfEnabled');
function DisableEnterKey(e) { if (e && e.keyCode == 13) { e.preventDefault(); } }
"""


def page_document(body, css, action="posted.html"):
    return (
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Items</title>\n"
        "<style>\n" + css + "\n</style>\n<script>" + PAGE_SCRIPT + "</script></head>\n"
        "<body><form id=\"answers\" method=\"get\" action=\"" + action + "\">\n"
        + fill_serve_tags(body) + "\n</form></body></html>\n"
    )
