#!/usr/bin/python3
"""The real client program end to end, under a virtual display, against the survey-server double.

The seeder (client_survey_seeder.cpp) gives the double a collector account "field" with survey 12
(two pages: 10, then 30 with "finish"), campaign 3 and respondent status 1 of respondent Adeyemi.

First start: "Connection" logs in through the login dialog and loads the account; "Surveys and
Answers" synchronises (login dialog again); the status is opened in the survey window ("Modify"),
while page 10 shows, a plain HTTP client beside the window (without its key) reads the page,
posts a finish for page 30 and uploads a file, each refused with nothing stored; page 10 is then
answered in Qt WebEngine and page 30 is reached; the window is closed; a second
synchronisation fails (the double refuses the answers, the retry is declined), which saves them;
the program is killed (SIGKILL) there, never having closed nor auto-saved: the next start still
lists the account. Screenshots of both windows (the survey window with the contact's other answers
open) go to build/test/test-artefacts/; the headers of both status lists show their whole captions.

Second start: the status opens again at page 30 (nothing committed was lost), page 30 is answered
and finished: the window stays open and shows the contact's other answers, the finished one among
them, in place of the page; the interviewer closes it. "Surveys and Answers" sends the answers. The
double
then holds the status with the answers of both pages, finished.

Third start, over a save that was never committed: the start-up archives it and says so; selecting
the account offers the synchronisation, which runs.

Fourth start, over an account file cut short: the start shows the failure and goes on; the account
stays unopened and can be deleted.
"""
import argparse
import http.client
import json
import os
import signal
import subprocess
import urllib.parse

from client_harness import ClientFolder, SurveyServer, start_client, wait_for_line, control, login_steps

OPEN_TEXT = "Rex & Co"


def finish(process, timeout):
    try:
        return process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        # The steps it did show where it stopped.
        process.kill()
        out, err = process.communicate()
        raise AssertionError(("no end after %d s" % timeout, out, err[-3000:]))


def attack(opened):
    """A plain HTTP client of the same machine, beside the open survey window: it reads the page
    shown, posts a finish for a page the respondent never reached and uploads a file. Without the
    window's key, each is refused with nothing to read; the page's address holds no key."""
    shown = [line[len("url: "):] for line in opened.splitlines() if line.startswith("url: ")]
    assert shown, opened
    address = urllib.parse.urlsplit(shown[-1])
    assert "Key" not in address.query, shown[-1]
    finish_body = "TQuestionItemX5=5&TMultipleChoiceAnswerItemX5_=502&TButtonItemX2.x=1"
    upload = ("--b0\r\nContent-Disposition: form-data; name=\"TUploadAnswerItemX4_401\"; filename=\"x.txt\"\r\n"
              "Content-Type: text/plain\r\n\r\nplanted\r\n--b0--\r\n")
    for method, target, body, kind in [
            ("GET", "/HE?" + urllib.parse.quote(address.query, safe="=&/:"), None, None),
            ("GET", "/P?P=10&D=x", None, None),
            ("GET", "/HE?P=10&D=x&Key=" + "0" * 64, None, None),
            ("POST", "/HE?P=30&D=x", finish_body, "application/x-www-form-urlencoded"),
            ("POST", "/HE?P=10&D=x", upload, "multipart/form-data; boundary=b0")]:
        connection = http.client.HTTPConnection(address.hostname, address.port, timeout=30)
        connection.request(method, target, body=body, headers={"Content-Type": kind} if kind else {})
        reply = connection.getresponse()
        content = reply.read()
        connection.close()
        assert (reply.status, content) == (403, b""), (method, target, reply.status, content[:300])
        assert reply.getheader("Set-Cookie") is None, (target, reply.getheaders())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--seeder", required=True)
    args = parser.parse_args()
    artefacts = os.path.join(args.build_dir, "test-artefacts")
    os.makedirs(artefacts, exist_ok=True)
    main_png = os.path.join(artefacts, "client-survey-main-window.png")
    refuse = None
    survey_png = os.path.join(artefacts, "client-survey-window.png")

    with SurveyServer(args.source_dir, with_fixtures=True) as server, ClientFolder(args.build_dir, args.program, server) as client:
        seed = subprocess.run([args.seeder, server.service_url(), "client-test-key", client.root],
                              capture_output=True, text=True)
        assert seed.returncode == 0, seed.stderr
        control(server, json.loads(seed.stdout))
        refuse = os.path.join(client.root, "refuse-answers")
        attacked = os.path.join(client.root, "attacked")

        first = start_client(client, [
            "wait-widget VirtKeybForm",
            "click BtnOK",
            "wait-connected",
            "action TALoadNewAccountInfo",
            *login_steps("field"),
            "wait-done",
            "wait-rows LVRespondentStatus 1",
            "wait-connected",
            "action TASynchronizeAllAccount",
            *login_steps(),
            "wait-done",
            "wait-rows LVRespondentStatus 1",
            "print-rows LVRespondentStatus",
            "check-headers main",
            f"screenshot main {main_png}",
            "select LVRespondentStatus 0",
            "action TAEditRespondentStatus",
            "wait-element #Id_1_102",
            "wait-page Do you keep a pet?",
            "click LbSetSurvey",
            "wait-ms 300",
            "check-headers survey",
            f"screenshot survey {survey_png}",
            # Another local process beside the open window (below, in attack()).
            "print-page",
            "print the survey window is open",
            f"wait-file {attacked}",
            "print-rows LocalHTMLEngine/LVRespondentStatus",
            "print after the attack",
            "js document.getElementById('Id_1_102').click();"
            f" document.getElementById('Id_2_201').value = '{OPEN_TEXT}';"
            " document.getElementById('Id_3_301').value = '3';"
            " document.getElementsByName('TButtonItemX1')[0].click();",
            "wait-element #Id_5_502",
            "wait-page What do you like?",
            "click LocalHTMLEngine/BtnClose",
            "wait-widget-gone LocalHTMLEngine",
            "wait-done",
            "print answered on the first page",
            f"wait-file {refuse}",
            # The server refuses the answers: the synchronisation fails, having saved them.
            "answer No Try again?",
            "wait-connected",
            "action TASynchronizeAllAccount",
            *login_steps(),
            "wait-done",
            "print synchronisation failed",
            "kill",
        ])
        opened = wait_for_line(first, "the survey window is open", 300)
        attack(opened)
        open(attacked, "w").close()
        early = opened + wait_for_line(first, "answered on the first page", 300)
        control(server, {"faults": [{"op": "PostLogRespondentStatus", "kind": "fault", "message": "refused",
                                     "times": 20}]})
        open(refuse, "w").close()
        out, err = finish(first, 300)
        out = early + out
        control(server, {"clear_faults": True})
        assert first.returncode == -signal.SIGKILL, (first.returncode, out, err[-5000:])
        assert "synchronisation failed" in out, (out, err[-5000:])
        # What the other process sent changed nothing: the status is not finished, and the window
        # went on to answer page 10 and reach page 30.
        attacked_rows = out[out.find("the survey window is open"):out.find("after the attack")].splitlines()
        attacked_rows = [line[len("row: "):].split(" | ") for line in attacked_rows if line.startswith("row: ")]
        assert attacked_rows and attacked_rows[-1][0] == "Adeyemi Ada" and attacked_rows[-1][3] != "Yes", out
        assert "row: Adeyemi Ada" in out, out
        assert "headers checked: main" in out and "headers checked: survey" in out, out
        assert "clipped header" not in out, out
        # The double is reached over http: the first command's live-update check refuses to ask.
        assert out.count("message: The live update was not checked") == 1, out

        second = start_client(client, [
            "wait-rows LVRespondentStatus 1",
            "select LVRespondentStatus 0",
            "action TAEditRespondentStatus",
            "wait-element #Id_5_502",
            "js document.getElementById('Id_5_502').click();"
            " document.getElementsByName('TButtonItemX2')[0].click();",
            # With the contact's other answers below, the finish leaves them in place of the page.
            "wait-hidden LocalHTMLEngine/EmbeddedWB1",
            "wait-shown LocalHTMLEngine/LVRespondentStatus",
            "wait-rows LocalHTMLEngine/LVRespondentStatus 1",
            "print-rows LocalHTMLEngine/LVRespondentStatus",
            "print finished beside the other answers",
            "click LocalHTMLEngine/BtnClose",
            "wait-widget-gone LocalHTMLEngine",
            "wait-done",
            "wait-connected",
            "action TASynchronizeAllAccount",
            *login_steps(),
            "wait-done",
            "print-rows LVRespondentStatus",
            "print synchronised again",
            "quit",
        ])
        out, err = finish(second, 300)
        assert second.returncode == 0, (second.returncode, out, err[-5000:])
        assert "synchronised again" in out, out
        # The contact's list showed the finished answer (its "Has Responded" column) before closing.
        shown = out[:out.find("finished beside the other answers")].rstrip().splitlines()
        rows = [line[len("row: "):].split(" | ") for line in shown if line.startswith("row: ")]
        assert rows and rows[-1][0] == "Adeyemi Ada" and rows[-1][3] == "Yes", out

        # A save that was never committed: the next start archives it and says so, and the account's
        # selection offers the synchronisation it recommends; OK runs it.
        open(os.path.join(client.data_folder(), "bck", "NEW-UA7.srz"), "wb").close()
        third = start_client(client, [
            *login_steps(),
            "wait-done",
            "wait-rows LVRespondentStatus 1",
            "print synchronised after the backup",
            "quit",
        ])
        out, err = finish(third, 300)
        assert third.returncode == 0, (third.returncode, out, err[-5000:])
        archived = out.find("message: A problem occurred during the last Tessaly file backup.")
        offered = out.find("message: Tessaly has loaded a file backup.")
        assert 0 <= archived < offered < out.find("synchronised after the backup"), out
        assert not os.path.exists(os.path.join(client.data_folder(), "bck", "NEW-UA7.srz"))

        # An account file cut short: the start shows why and goes on, the account selected but not
        # opened; deleting it takes its file.
        account_file = os.path.join(client.data_folder(), "bck", "UA7.srz")
        with open(account_file, "r+b") as f:
            f.truncate(os.path.getsize(account_file) // 2)
        fourth = start_client(client, [
            "wait-ms 1500",
            "print running beside the damaged account",
            "action TADeleteAccountInfo",
            "wait-done",
            "print account deleted",
            "quit",
        ])
        out, err = finish(fourth, 300)
        assert fourth.returncode == 0, (fourth.returncode, out, err[-5000:])
        assert "Backup files cannot be read" not in out, out
        running = out.find("running beside the damaged account")
        assert 0 <= out.find("message: ") < running < out.find("message: Deleting user. Continue?"), out
        assert "account deleted" in out, out
        assert not os.path.exists(account_file)

        holdings = control(server, {"holdings": True})["holdings"]
        status = holdings["statuses"]["7-12"]["3-1"]
        assert sorted(map(tuple, status["answers"])) == [(1, 102), (2, 201), (3, 301), (5, 502)], status
        # Open texts travel marked as UTF-8 (a leading character 7).
        assert sorted(map(tuple, status["open"])) == [(201, "\x07" + OPEN_TEXT), (301, "\x073")], status
        # The synchronisation brought the double's web resources (one font bundle) to the pages' folder.
        fonts = os.path.join(client.data_folder(), "tmp", "fonts")
        held = sorted(os.path.relpath(os.path.join(d, f), fonts) for d, _, files in os.walk(fonts) for f in files)
        assert held == ["b1/css/a.css", "b1/hash.txt"], held
        for name in (main_png, survey_png):
            assert os.path.getsize(name) > 1000, name
    print("client survey test passed")


if __name__ == "__main__":
    main()
