"""What the serving code does to the items' HTML before a browser sees it, for the checks of the
page items: every serve-time tag "<#Name params>" is filled as for a respondent who has not
answered yet (a text for a multilingual text, a one-pixel picture for a picture address, score 0
and not read-only for a rating widget, nothing for the rest), and a page of items is put inside a
document with its style sheet, its script libraries and a form."""

import os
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
        if name == "selectedRatingElement":
            return "0"
        if name == "QuestionReadOnly":
            return "false"
        return ""

    return SERVE_TAG.sub(fill, html)


# The functions the page's served scripts define, as stand-ins that record their calls.
PAGE_SCRIPT = """
var calls = [];
var web2effects = {3: [], 4: [], 5: [], 6: [], 8: [], 10: [], 27: [], 28: []};
function record(name) { return function() { calls.push(name); }; }
var CheckAnswer = record('CheckAnswer'), CheckAnswerLite = record('CheckAnswerLite'),
    UpdateQuestion = record('UpdateQuestion'), RefreshFields = record('RefreshFields'),
    NextPageIfEnabled = record('NextPageIfEnabled'), CloseSurveyIfEnabled = record('CloseSurveyIfEnabled');
function DisableEnterKey(e) { if (e && e.keyCode == 13) { e.preventDefault(); } }
function LimitTypedText(element, limit) {}
"""


def page_document(body, css, action="posted.html"):
    return (
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Items</title>\n"
        "<style>\n" + css + "\n</style>\n<script>" + PAGE_SCRIPT + "</script></head>\n"
        "<body><form id=\"answers\" method=\"get\" action=\"" + action + "\">\n"
        + fill_serve_tags(body) + "\n</form></body></html>\n"
    )


# The libraries the widget pages load, as the page's script bundles carry them.
PAGE_LIBRARIES = [
    "/usr/share/javascript/prototype/prototype.js",
    "/usr/share/javascript/scriptaculous/builder.js",
    "/usr/share/javascript/scriptaculous/effects.js",
    "/usr/share/javascript/scriptaculous/dragdrop.js",
    "/usr/share/javascript/scriptaculous/slider.js",
]
JQUERY = "/usr/share/javascript/jquery/jquery.js"
SELECT2 = "/usr/share/javascript/select2.js/select2.min.js"
SELECT2_CSS = "/usr/share/javascript/select2.js/select2.min.css"

# A stand-in for the rating plug-in: one clickable element per score, which writes the score into
# the target select, fires its change and calls the widget's click handler.
RATY_STAND_IN = """
jQuery.fn.raty = function(options) {
  return this.each(function() {
    var widget = this;
    for (var score = options.includeZero ? 0 : 1; score <= options.number; score++) {
      jQuery('<span class="score" data-score="' + score + '">' + score + '</span>').appendTo(widget)
        .on('click', function(evt) {
          if (options.readOnly) { return; }
          var chosen = jQuery(this).data('score');
          jQuery(options.target).val(String(chosen)).trigger('change');
          if (options.click) { options.click(chosen, evt); }
        });
    }
  });
};
"""


def library_tags(paths):
    return "".join("<script src=\"%s\"></script>\n" % os.path.basename(p) for p in paths)


def widget_document(body, css, libraries, head_script, onload=""):
    return (
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Widgets</title>\n"
        "<style>\n" + css + "\n</style>\n" + library_tags(libraries)
        + "<script>" + PAGE_SCRIPT + head_script + "</script></head>\n"
        "<body onload=\"" + onload + "\"><form id=\"answers\" method=\"get\" action=\"posted.html\">\n"
        "<div id=\"surveyPage\">" + fill_serve_tags(body) + "</div>\n</form></body></html>\n"
    )
