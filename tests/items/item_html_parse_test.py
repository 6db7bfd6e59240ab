"""Every HTML fragment the page items write, and the whole pages of them, parse as HTML5 without a
single parse error once the serving code has filled its tags.

    item_html_parse_test.py --writer <item_pages_writer>"""

import argparse
import os
import subprocess
import sys
import tempfile

import html5lib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from served_items import fill_serve_tags, page_document  # noqa: E402


def parse_errors(parser):
    return ["%s at %s" % (code, position) for position, code, _ in parser.errors]


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--writer", required=True)
    args = arguments.parse_args()
    failures = []
    with tempfile.TemporaryDirectory(prefix="oxbrow-items-") as folder:
        subprocess.run([args.writer, folder], check=True)
        names = sorted(n for n in os.listdir(folder) if n.startswith("fragment-"))
        if len(names) < 40:
            failures.append("only %d fragments written" % len(names))
        for name in names:
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                raw = f.read()
            if "#CONTENT#" in raw:
                failures.append("%s: a content placeholder is left" % name)
            html = fill_serve_tags(raw)
            parser = html5lib.HTMLParser(strict=False, namespaceHTMLElements=False)
            # E-mail renderings are table cells.
            parser.parseFragment(html, container="tr" if name.endswith("-email.html") else "div")
            errors = parse_errors(parser)
            if errors:
                failures.append("%s: %s\n%s" % (name, "; ".join(errors), html))
        for page in ("page", "widgets", "ratings"):
            with open(os.path.join(folder, page + "-body.html"), encoding="utf-8") as f:
                body = f.read()
            with open(os.path.join(folder, page + "-style.css"), encoding="utf-8") as f:
                css = f.read()
            parser = html5lib.HTMLParser(strict=False, namespaceHTMLElements=False)
            parser.parse(page_document(body, css))
            errors = parse_errors(parser)
            if errors:
                failures.append(page + ": " + "; ".join(errors))
    if failures:
        print("\n".join(failures))
        return 1
    print("%d fragments and the three pages parse without errors" % len(names))
    return 0


if __name__ == "__main__":
    sys.exit(main())
