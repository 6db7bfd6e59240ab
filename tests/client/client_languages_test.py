#!/usr/bin/python3
"""The real client program under a virtual display, against the survey-server double: the survey of
the seeder's language mode (client_survey_seeder.cpp --languages=<form>) answered to the end by
each of its two respondents in the survey window, for each stored form of the survey:

  - "current": languages keyed "1" (English) and "2" (French), as the designer adds them;
  - "before610": a document older than model version 610, languages and texts keyed by "en", "fr";
  - "v100": a version 100 document without languages, which the client's model upgrade gives
    English under a key of its own.

The client downloads the survey and brings it to the current model itself. Adeyemi answers in
English; Dubois, whose address-book field 1 is "fr", in French (in English for the version 100
document, its only language). Every text of both pages shows in the respondent's language, in the
client's own browser; screenshots of the French pages go to build/test/test-artefacts/. The
answers reach the double.
"""
import argparse
import json
import os
import subprocess

from client_harness import ClientFolder, SurveyServer, control, login_steps, run_client

# The texts of pages 10 and 30, per language code. (A French "?" follows a blank that the page may
# write as a non-breaking one: the texts stop before it.)
TEXTS = {
    "en": (["Do you keep a pet?", "Yes", "No", "Its name?", "How many hours a day?"],
           ["What do you like?", "Walks", "Games"]),
    "fr": (["Avez-vous un animal", "Oui", "Non", "Son nom", "Combien d'heures par jour"],
           ["Qu'aimez-vous", "Les promenades", "Les jeux"]),
}
FORMS = [("current", "fr"), ("before610", "fr"), ("v100", "en")]


def answer_steps(row, code, screenshot):
    first, second = TEXTS[code]
    return [
        "select LVRespondentStatus %d" % row,
        "action TAEditRespondentStatus",
        "wait-element #Id_1_102",
        *["wait-page " + text for text in first],
        "js document.getElementById('Id_1_102').click();"
        " document.getElementById('Id_2_201').value = 'Rex';"
        " document.getElementById('Id_3_301').value = '3';"
        " document.getElementsByName('TButtonItemX1')[0].click();",
        "wait-element #Id_5_502",
        *["wait-page " + text for text in second],
        *(["screenshot survey " + screenshot] if screenshot else []),
        "print page 30 shown to row %d" % row,
        "js document.getElementById('Id_5_502').click(); document.getElementsByName('TButtonItemX2')[0].click();",
        # The finish leaves the contact's other answers in place of the page: close the window.
        "wait-hidden LocalHTMLEngine/EmbeddedWB1",
        "wait-shown LocalHTMLEngine/LVRespondentStatus",
        "click LocalHTMLEngine/BtnClose",
        "wait-widget-gone LocalHTMLEngine",
        "wait-done",
    ]


def run_form(args, form, second_code, artefacts):
    with SurveyServer(args.source_dir, with_fixtures=True) as server, \
            ClientFolder(args.build_dir, args.program, server) as client:
        seed = subprocess.run([args.seeder, "--languages=" + form, server.service_url(), "client-test-key",
                               client.root], capture_output=True, text=True)
        assert seed.returncode == 0, seed.stderr
        control(server, json.loads(seed.stdout))
        screenshot = os.path.join(artefacts, "client-languages-%s.png" % form)
        steps = [
            "wait-widget VirtKeybForm",
            "click BtnOK",
            "wait-connected",
            "action TALoadNewAccountInfo",
            *login_steps("field"),
            "wait-done",
            "wait-rows LVRespondentStatus 2",
            "print-rows LVRespondentStatus",
            *answer_steps(0, "en", None),
            *answer_steps(1, second_code, screenshot),
            "wait-connected",
            "action TASynchronizeAllAccount",
            *login_steps(),
            "wait-done",
            "print synchronised",
            "quit",
        ]
        result = run_client(client, steps, 400)
        out = result.stdout
        assert result.returncode == 0, (form, result.returncode, out, result.stderr[-5000:])
        rows = [line for line in out.splitlines() if line.startswith("row: ")]
        assert len(rows) == 2 and "Adeyemi" in rows[0] and "Dubois" in rows[1], (form, rows)
        assert "page 30 shown to row 0" in out and "page 30 shown to row 1" in out, (form, out)
        assert "synchronised" in out and "page script error" not in out, (form, out)
        assert os.path.getsize(screenshot) > 1000, screenshot
        statuses = control(server, {"holdings": True})["holdings"]["statuses"]["7-12"]
        for status in ("3-1", "3-2"):
            answers = sorted(map(tuple, statuses[status]["answers"]))
            assert answers == [(1, 102), (2, 201), (3, 301), (5, 502)], (form, status, statuses[status])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--seeder", required=True)
    args = parser.parse_args()
    artefacts = os.path.join(args.build_dir, "test-artefacts")
    os.makedirs(artefacts, exist_ok=True)
    for form, second_code in FORMS:
        run_form(args, form, second_code, artefacts)
    print("client languages test passed")


if __name__ == "__main__":
    main()
