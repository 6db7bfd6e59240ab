#!/usr/bin/python3
"""A damaged status file does not strand the account: the real client program under a virtual
display, against the survey-server double.

The seeder (client_survey_seeder.cpp --uploads) gives the double the collector account "field" with
survey 12 (page 10; page 30 with "finish" after "No"), campaign 3 and twelve respondent statuses.

First start: "Connection" and "Surveys and Answers" load the account; status 2 is opened, page 10
answered "No", page 30 reached and the survey window closed; the program is killed. The answers
wait in the change log, unsent.
Between the starts, 21 bytes in the middle of the status file are overwritten and its previous copy
is removed; the interface language becomes French.
Second start: the account opens and the client says, in French, that the statuses were damaged;
"Surveys and Answers" sends the answers and loads the statuses again from the server: the list
shows the twelve statuses and the double holds the answers.
"""
import argparse
import os

from client_harness import ClientFolder, SurveyServer, run_client, control, login_steps
from client_answer_kill_test import seed_double, page_ten_script, killed_run

DAMAGED_MESSAGE = "message: Les statuts des r\u00e9pondants de ces enqu\u00eates \u00e9taient endommag\u00e9s"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--seeder", required=True)
    args = parser.parse_args()

    with SurveyServer(args.source_dir, with_fixtures=True) as server, \
            ClientFolder(args.build_dir, args.program, server) as client:
        seed_double(server, args.seeder, client)
        killed_run(client, [
            "wait-widget VirtKeybForm",
            "click BtnOK",
            "wait-connected",
            "action TALoadNewAccountInfo",
            *login_steps("field"),
            "wait-done",
            "wait-connected",
            "action TASynchronizeAllAccount",
            *login_steps(),
            "wait-done",
            "wait-rows LVRespondentStatus 12",
            "select LVRespondentStatus 1",
            "action TAEditRespondentStatus",
            "wait-element #Id_1_102",
            page_ten_script(False, "Tom", 4),
            "wait-element #Id_5_502",
            "click LocalHTMLEngine/BtnClose",
            "wait-widget-gone LocalHTMLEngine",
        ], "answered and the survey window closed")

        data = client.data_folder()
        store = os.path.join(data, "bck")
        status_file = os.path.join(store, "RS7-12.srz")
        assert os.path.exists(os.path.join(store, "LRS7-12-3.srz")), sorted(os.listdir(store))
        with open(status_file, "r+b") as f:
            f.seek(os.path.getsize(status_file) // 2)
            f.write(b"\xa5" * 21)
        previous = os.path.join(store, "~RS7-12.srz")
        if os.path.exists(previous):
            os.remove(previous)
        with open(os.path.join(data, "InterfaceLanguage"), "w") as f:
            f.write("FRA\n")

        second = run_client(client, [
            "wait-connected",
            "action TASynchronizeAllAccount",
            *login_steps(),
            "wait-done",
            "wait-rows LVRespondentStatus 12",
            "print synchronised after the damage",
            "quit",
        ], timeout=300)
        assert second.returncode == 0 and "synchronised after the damage" in second.stdout, \
            (second.returncode, second.stdout, second.stderr[-5000:])
        assert DAMAGED_MESSAGE in second.stdout, second.stdout
        assert os.path.exists(status_file + ".damaged"), sorted(os.listdir(store))

        held = control(server, {"holdings": True})["holdings"]["statuses"]["7-12"].get("3-2", {})
        assert sorted(map(tuple, held.get("answers", []))) == [(1, 102), (2, 201), (3, 301)], held
    print("client status file test passed")


if __name__ == "__main__":
    main()
