"""Stored 8-bit texts (the code page, or UTF-8 behind the marker) leave the model only through the
conversion, each text on its own. This check reads the sources and fails on the forms that skip it:

  joined    a marker conversion given texts joined with "+" (also the helpers that convert: Qt names,
            a script string quoted with conversion): the marker of any later text stays a
            character, and a text of the other form is misread; convert each, then join;
  marker    HasUTF8Marker (the marker anywhere) deciding how a text converts: only a leading marker
            makes a text UTF-8; MarkedToUTF8 and MarkedToWide decide;
  byte cut  a byte cut (WrapLinesToLength, CutHtmlTextToLength, CutTextToLength) of a text already
            in UTF-8: cuts count characters there (WrapUtf8LinesToLength);
  login     an account's stored login (L, LR) joined to other text with "+" without its conversion:
            a login is a stored text like any other (a code-page login in a UTF-8 message is
            misread);
  address   a link attribute's stored address (U, a movie's UL) used other than through
            LinkAddressHtml or copied as it is, or a text's LinkUrl read by an HTML writer other
            than through LinkAddressHtml (or MarkedToUTF8).

Run by CTest: stored_texts_test.py <source folder>. Test files are not read."""

import os
import re
import sys

FOLDERS = ["Commun", "survey", "respondents", "styling", "items", "session", "Client", "analysis", "reporting",
           "updater"]
CONVERSIONS = re.compile(r"\b(MarkedToUTF8|MarkedToWide|ModelTextToWide|ModelTextToHtml|LinesToUtf8|FromAnsi|"
                         r"MarkedListToUTF8List|MarkedListToWideList|FromMarked|ToQString|PlainName|Utf8Of)\(")
# A script string that converts its text (its last argument true).
SCRIPT_QUOTE = re.compile(r"\bJsQuote\(")
BYTE_CUTS = re.compile(r"\b(WrapLinesToLength|CutHtmlTextToLength|CutTextToLength|CutListTextToLength)\(")
TO_UTF8 = re.compile(r"\b(MarkedToUTF8|AnsiToUtf8|LinesToUtf8|MarkedListToUTF8List)\(")
ADDRESS = re.compile(r"\b(link|location)\w*->UL?\b")
LINK_URL = re.compile(r"\bLinkUrl\b")
LOGIN = re.compile(r"(?:->|\.)(?:L|LR)\b(?!\s*[(=[])")


def skip_literal(text, k):
    """The index just past the string or character literal that starts at k."""
    quote = text[k]
    k += 1
    while k < len(text) and text[k] != quote:
        k += 2 if text[k] == "\\" else 1
    return k + 1


def argument(text, start):
    """The text of a call's arguments, from just after its "(" to its ")"."""
    depth, k = 0, start
    while k < len(text):
        c = text[k]
        if c in "\"'":
            k = skip_literal(text, k)
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return text[start:k]
            depth -= 1
        k += 1
    return text[start:]


def joins(arg):
    """The argument joins texts: a "+" outside brackets that is neither "++" nor "+="."""
    depth, k = 0, 0
    while k < len(arg):
        c = arg[k]
        if c in "\"'":
            k = skip_literal(arg, k)
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "+" and depth == 0 and arg[k + 1:k + 2] not in ("+", "=") and arg[k - 1:k] != "+":
            return True
        k += 1
    return False


def enclosing_calls(text, at):
    """The names of the calls whose arguments hold the position."""
    names, depth, k = [], 0, at
    while k > 0:
        k -= 1
        c = text[k]
        if c == ")":
            depth += 1
        elif c == "(":
            if depth == 0:
                m = re.search(r"(\w+)\s*$", text[:k])
                names.append(m.group(1) if m else "")
            else:
                depth -= 1
        elif c == ";" and depth == 0:
            break
    return names


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def faults(path, text):
    text = strip_comments(text)
    found = []

    def add(at, kind, what):
        found.append("%s:%d: %s: %s" % (path, text.count("\n", 0, at) + 1, kind, " ".join(what.split())[:120]))

    for m in CONVERSIONS.finditer(text):
        arg = argument(text, m.end())
        if joins(arg):
            add(m.start(), "joined", m.group(0) + arg + ")")
    for m in SCRIPT_QUOTE.finditer(text):
        arg = argument(text, m.end())
        if re.search(r",\s*true\s*$", arg) and joins(arg):
            add(m.start(), "joined", m.group(0) + arg + ")")
    if not path.startswith("Commun/CodePage."):
        for m in re.finditer(r"\bHasUTF8Marker\(", text):
            add(m.start(), "marker", text[m.start():m.start() + 60])
    for m in BYTE_CUTS.finditer(text):
        arg = argument(text, m.end())
        if TO_UTF8.search(arg):
            add(m.start(), "byte cut", m.group(0) + arg + ")")
    for m in ADDRESS.finditer(text):
        assigned = re.match(r"\s*=[^=]", text[m.end():]) or re.search(r"LinkUrl\s*=\s*$", text[:m.start()])
        if not assigned and "LinkAddressHtml" not in enclosing_calls(text, m.start()):
            add(m.start(), "address", text[m.start():m.start() + 60])
    for m in LOGIN.finditer(text):
        begin = m.start()
        while begin > 0 and (text[begin - 1].isalnum() or text[begin - 1] in "_.>-"):
            begin -= 1
        joined = re.search(r"(?<!\+)\+\s*$", text[:begin]) or re.match(r"\s*\+(?![+=])", text[m.end():])
        if joined and not set(enclosing_calls(text, m.start())) & {"MarkedToUTF8", "MarkedToWide", "AnsiToUtf8"}:
            add(begin, "login", text[begin:m.end() + 20])
    if "Html" in os.path.basename(path):
        for m in LINK_URL.finditer(text):
            if re.match(r"\s*=[^=]|\.empty\(\)", text[m.end():]):
                continue
            if not {"MarkedToUTF8", "LinkAddressHtml"} & set(enclosing_calls(text, m.start())):
                add(m.start(), "address", text[max(0, m.start() - 30):m.start() + 40])
    return found


def scan(root):
    found = []
    for folder in FOLDERS:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")) or name.endswith("_test.cpp"):
                    continue
                path = os.path.join(base, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    found += faults(os.path.relpath(path, root), f.read())
    return found


def self_check():
    """The check finds each form it is meant to find, and passes the converted forms."""
    bad = [
        ("joined", 'x = MarkedToUTF8(survey.Name + " - " + campaign.Name);'),
        ("joined", 'x = JsQuote(series.Name + " " + point.Label, true);'),
        ("joined", "q = PlainName(series.Title + category.Name);"),
        ("marker", "if (HasUTF8Marker(line)) {}"),
        ("byte cut", "w = WrapLinesToLength(TStringList{MarkedToUTF8(line)}, 120);"),
        ("address", 'p = BuildHtmlLink(p, "", StringReplaceAll(link->U, "&", "&amp;"), link->T, 0);'),
        ("login", 'ok &= SaveStep(failures, "Saving the account " + account->L, step);'),
        ("login", "text = known.Settings.L + suffix;"),
    ]
    html = 'tag = "<a href=\\"" + StringReplaceAll(attributes.LinkUrl, "\\"", "&quot;");'
    good = ['x = MarkedToUTF8(survey.Name) + " - " + MarkedToUTF8(campaign.Name);',
            "w = WrapUtf8LinesToLength(TStringList{MarkedToUTF8(line)}, 120);",
            'p = BuildHtmlLink(p, "", LinkAddressHtml(link->U), link->T, 0);',
            'x = JsQuote("<img " + MarkedToUTF8(image) + " />", false);',
            "defaults.LinkUrl = link->U;", "s = MarkedToWide(text.substr(pos + 1));",
            'e = MarkedToUTF8(known->L) + " (" + MarkedToUTF8(known->LR) + ")";',
            'ok &= SaveStep(failures, SaveStepText("Saving the account %s", account->L), step);',
            "account->L = login;"]
    failures = []
    for kind, line in bad:
        if not any((": %s: " % kind) in f for f in faults("x.cpp", line)):
            failures.append("not found (%s): %s" % (kind, line))
    if not faults("TextHtml.cpp", html):
        failures.append("not found (address in an HTML writer): " + html)
    for line in good:
        failures += ["wrongly found: " + f for f in faults("x.cpp", line)]
    return failures


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    failures = self_check() + scan(root)
    for failure in failures:
        print(failure)
    print("stored texts: %s" % ("faults above" if failures else "every conversion in order"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
