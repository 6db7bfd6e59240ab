#!/usr/bin/python3
"""Answers given in the real client program survive a kill (SIGKILL), under a virtual display,
against the survey-server double.

The seeder (client_survey_seeder.cpp --uploads) gives the double the collector account "field" with
survey 12 (page 10; for "Yes" the upload of page 20; page 30 with "finish"), campaign 3 and twelve
respondent statuses.

First start: "Connection" and "Surveys and Answers" load the account; status 1 is opened, page 10
answered "Yes", the file of page 20 uploaded, and page 30 reached; the program is killed with the
survey window open.
Second start: status 2 is opened, page 10 answered "No", page 30 reached, the survey window closed;
the program is killed.
Third start: "Surveys and Answers": the double holds both statuses' answers and the file, byte for
byte.
"""
import argparse
import json
import os
import signal
import subprocess
import sys
import zlib

from client_harness import ClientFolder, SurveyServer, start_client, wait_for_line, control, login_steps

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "soak"))
from sync_soak_test import header_files  # noqa: E402

UPLOAD_QUESTION = 4


def upload_bytes(size, seed):
    """The bytes of an uploaded file, as upload_script() makes them in the page."""
    return bytes((i * 31 + seed) % 251 for i in range(size))


def upload_script(size, seed, name):
    """Page 20: chooses a file of the given bytes and presses "Next"."""
    return ("js var b = new Uint8Array(%d); for (var i = 0; i < b.length; i++) b[i] = (i * 31 + %d) %% 251;"
            " var t = new DataTransfer(); t.items.add(new File([b], '%s', {type: 'application/octet-stream'}));"
            " document.getElementsByName('TUploadAnswerItemX4_401')[0].files = t.files;"
            " document.getElementsByName('TButtonItemX1')[0].click();" % (size, seed, name))


def page_ten_script(yes, name, hours):
    return ("js document.getElementById('%s').click();"
            " document.getElementById('Id_2_201').value = '%s';"
            " document.getElementById('Id_3_301').value = '%d';"
            " document.getElementsByName('TButtonItemX1')[0].click();" % ("Id_1_101" if yes else "Id_1_102", name, hours))


def held_file(holdings, status, original):
    """True when an upload the double received whole holds the status's file with these bytes."""
    names = {"3_0_%d_%d" % (UPLOAD_QUESTION, status), "3_%d_%d_%d" % (status, UPLOAD_QUESTION, status)}
    for upload in holdings["uploads"]:
        if not upload["keys"] or upload["keys"][-1] == -1:
            continue
        data = bytes.fromhex(upload["hex"])
        offset = 0
        for name, size in header_files(upload["header"]):
            if name in names:
                try:
                    if zlib.decompress(data[offset:offset + size]) == original:
                        return True
                except zlib.error:
                    pass
            offset += size
    return False


def seed_double(server, seeder, client, mode="--uploads"):
    seed = subprocess.run([seeder, mode, server.service_url(), "client-test-key", client.root],
                          capture_output=True, text=True)
    assert seed.returncode == 0, seed.stderr
    control(server, json.loads(seed.stdout))


def killed_run(client, steps, marker):
    process = start_client(client, steps + ["print " + marker, "kill"])
    out = wait_for_line(process, marker, 300)
    rest, err = process.communicate(timeout=120)
    assert process.returncode == -signal.SIGKILL, (process.returncode, out + rest, err[-5000:])
    return out + rest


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
        photo = upload_bytes(40000, 7)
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
            "select LVRespondentStatus 0",
            "action TAEditRespondentStatus",
            "wait-element #Id_1_101",
            page_ten_script(True, "Rex", 3),
            "wait-element [name=TUploadAnswerItemX4_401]",
            upload_script(len(photo), 7, "pet.bin"),
            "wait-element #Id_5_502",
        ], "killed with the survey window open")

        killed_run(client, [
            "wait-rows LVRespondentStatus 12",
            "select LVRespondentStatus 1",
            "action TAEditRespondentStatus",
            "wait-element #Id_1_102",
            page_ten_script(False, "Tom", 4),
            "wait-element #Id_5_502",
            "click LocalHTMLEngine/BtnClose",
            "wait-widget-gone LocalHTMLEngine",
        ], "killed after closing the survey window")

        last = start_client(client, [
            "wait-rows LVRespondentStatus 12",
            "wait-connected",
            "action TASynchronizeAllAccount",
            *login_steps(),
            "wait-done",
            "print synchronised after the kills",
            "quit",
        ])
        out, err = last.communicate(timeout=300)
        assert last.returncode == 0 and "synchronised after the kills" in out, (last.returncode, out, err[-5000:])

        holdings = control(server, {"holdings": True})["holdings"]
        held = holdings["statuses"]["7-12"]
        first, second = held.get("3-1", {}), held.get("3-2", {})
        assert sorted(map(tuple, first.get("answers", []))) == [(1, 101), (2, 201), (3, 301), (4, 401)], first
        assert str(UPLOAD_QUESTION) in first.get("files", []), first
        assert held_file(holdings, 1, photo), ("the uploaded file is not on the double byte for byte",
                                               [u["header"] for u in holdings["uploads"]])
        assert sorted(map(tuple, second.get("answers", []))) == [(1, 102), (2, 201), (3, 301)], second
        assert sorted(map(tuple, second.get("open", []))) == [(201, "\x07Tom"), (301, "\x074")], second
    print("client answer kill test passed")


if __name__ == "__main__":
    main()
