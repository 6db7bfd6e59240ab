#!/usr/bin/python3
"""The real client program under a virtual display, against the survey-server test double.

Starts `oxbrow` from a program folder of its own (a link to the built program beside a
configuration file that names the double) with a data folder of its own, and drives it through its
test hook (OXBROW_UI_SCRIPT, a file of user steps; messages are printed instead of shown):
- the first start shows the main window (saved as an artefact) and logs the moved local port;
- a second start in the same folder is refused with the message and shows no window;
- the first one then closes normally;
- a first start (no configuration file, so no signing key) asks for the address and the key: a wrong
  key is refused, said and logged with its reason; the right one writes both to the user's own
  configuration file (the program folder is left alone);
- a store file that cannot be written fails the auto-save and the closing save: each says so, the
  window stays open, and once the file can be written the closing saves and the program ends normally;
- a client information cut short is kept aside and said, and the program runs;
- a per-user folder that cannot be made is said as such (not as another instance).
Each test starts its own Xvfb (tests/client/client_harness.py).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from client_harness import (SIGNING_KEY, ClientFolder, SurveyServer, instance_data_folder, run_client, start_client,
                            user_config_file, wait_for_line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    artefacts = os.path.join(args.build_dir, "artefacts")
    os.makedirs(artefacts, exist_ok=True)

    with SurveyServer(args.source_dir) as server, ClientFolder(args.build_dir, args.program, server) as client:
        release = os.path.join(client.root, "release-first")
        main_png = os.path.join(artefacts, "client-main-window.png")
        first = start_client(client, [
            "wait-widget VirtKeybForm",
            "click BtnOK",
            "wait-connected",
            "wait-ms 400",
            f"screenshot main {main_png}",
            "print ready",
            f"wait-file {release}",
            "quit",
        ])
        wait_for_line(first, "ready", 180)

        second = run_client(client, ["print second started"], timeout=180)
        assert second.returncode == 1, (second.returncode, second.stdout, second.stderr[-3000:])
        assert "message: This application is already open." in second.stdout, second.stdout
        assert "second started" not in second.stdout, second.stdout

        open(release, "w").close()
        out, err = first.communicate(timeout=120)
        assert first.returncode == 0, (first.returncode, out, err[-5000:])
        assert os.path.getsize(main_png) > 1000

        log = open(os.path.join(client.data_folder(), "logs", "oxbrow.log"), encoding="latin-1").read()
        assert "Log system configured for client version 14.0.3.471 (internal : 14.0.3)" in log, log
        assert "Local_Http_Port 98 needs privileges" in log, log

    first_start(args)
    unwritable_store(args)
    damaged_client_information(args)
    unwritable_data_folder(args)
    failed_start_resets_language(args)
    print("client program test passed")


def first_start(args):
    # The double's fixtures give its base address, the answer the first start asks for.
    with SurveyServer(args.source_dir, with_fixtures=True) as server, ClientFolder(args.build_dir, args.program, server) as client:
        config = os.path.join(client.program_folder, "kivoscope.ini")
        os.remove(config)
        run = run_client(client, [
            "wait-widget PromptServerURL",
            "text EdServerURL " + server.service_url(),
            "text EdSigningKey not-the-key",
            "click BtnOK",
            "wait-done",
            "print wrong key tried",
            "text EdSigningKey " + SIGNING_KEY,
            "click BtnOK",
            "wait-widget VirtKeybForm",
            "click BtnOK",
            "wait-connected",
            "print connected",
            "quit",
        ], timeout=240)
        out = run.stdout
        assert run.returncode == 0, (run.returncode, out, run.stderr[-5000:])
        wrong = out.index("wrong key tried")
        # A refused key is said as such, not as a wrong address.
        assert "message: The Zorvex server refused the signing key." in out[:wrong], out
        assert "The Zorvex server URL is incorrect." not in out, out
        assert "connected" in out[wrong:], out
        # The answers go to the user's own configuration file, readable by its owner only; the
        # program folder gets nothing.
        assert not os.path.exists(config), os.listdir(client.program_folder)
        user_config = user_config_file(client)
        assert os.stat(user_config).st_mode & 0o777 == 0o600, oct(os.stat(user_config).st_mode)
        written = open(user_config, newline="").read()
        assert "ServerURL=%s\r\n" % server.service_url() in written, written
        assert "\r\n[Security]\r\nSigningKey=%s\r\n" % SIGNING_KEY in written, written
        # The log is UTF-8 throughout, and keeps the server's reason.
        log = open(os.path.join(client.data_folder(), "logs", "oxbrow.log"), "rb").read().decode("utf-8")
        refused = [line for line in log.splitlines() if "was refused: " in line]
        assert refused and server.service_url() in refused[0], log
        assert "signature does not match" in refused[0], refused
        assert "not-the-key" not in log, log



def unwritable_store(args):
    with SurveyServer(args.source_dir) as server, ClientFolder(args.build_dir, args.program, server) as client:
        release = os.path.join(client.root, "release-save")
        writable = os.path.join(client.root, "writable-again")
        process = start_client(client, [
            "wait-widget VirtKeybForm",
            "click BtnOK",
            "print ready",
            f"wait-file {release}",
            "autosave",
            "print still running",
            # The closing save fails: the window stays open (the message has no default button; its
            # first, Cancel, keeps it open).
            "quit",
            f"wait-file {writable}",
            "print closing again",
            "quit",
        ])
        wait_for_line(process, "ready", 180)
        # A folder where the client information's new file is written.
        obstacle = os.path.join(client.data_folder(), "bck", "NEW-OXI.srz")
        os.makedirs(obstacle)
        open(release, "w").close()
        # (up to the last line of the message: what the reader holds beyond it is not read again)
        seen = wait_for_line(process, "the changes to the list of accounts and to the settings are lost", 120)
        os.rmdir(obstacle)
        open(writable, "w").close()
        out, err = process.communicate(timeout=120)
        out = seen + out
        assert process.returncode == 0, (process.returncode, out, err[-5000:])
        still = out.index("still running")
        again = out.index("closing again")
        assert "message: Saving the client information: " in out[:still], out
        refused = out[still:again]
        assert "message: Tessaly could not save its files:" in refused, out
        assert "Saving the client information: " in refused, out
        assert "message: " not in out[again:], out
        assert "Translations files" not in out, out
        assert os.path.isfile(os.path.join(client.data_folder(), "bck", "OXI.srz"))


def damaged_client_information(args):
    # The client information cut short: the start keeps it aside, says so and runs.
    with SurveyServer(args.source_dir) as server, ClientFolder(args.build_dir, args.program, server) as client:
        bck = os.path.join(instance_data_folder(client), "bck")
        os.makedirs(bck)
        with open(os.path.join(bck, "OXI.srz"), "wb") as f:
            f.write(b"\xff\x13\x07cut")
        run = run_client(client, [
            "wait-widget VirtKeybForm",
            "click BtnOK",
            "print running",
            "quit",
        ], timeout=240)
        out = run.stdout
        assert run.returncode == 0, (run.returncode, out, run.stderr[-5000:])
        assert "Translations files" not in out, out
        assert "message: The list of accounts of this workstation could not be read." in out, out
        assert "running" in out, out
        assert os.path.exists(os.path.join(bck, "OXI.srz.damaged"))


def unwritable_data_folder(args):
    # The per-user folder cannot be made (a file stands in its place): the start says so, and where;
    # it is not another instance.
    with SurveyServer(args.source_dir) as server, ClientFolder(args.build_dir, args.program, server) as client:
        zorvex = os.path.join(client.xdg, "Zorvex")
        with open(zorvex, "w") as f:
            f.write("not a folder")
        run = run_client(client, ["print started"], timeout=180)
        assert run.returncode == 1, (run.returncode, run.stdout, run.stderr[-3000:])
        assert "message: Tessaly cannot start: its data folder cannot be written." in run.stdout, run.stdout
        assert zorvex in run.stdout, run.stdout
        assert "already open" not in run.stdout, run.stdout
        assert "started" not in run.stdout, run.stdout


def failed_start_resets_language(args):
    # A start that fails before the message loop (here the part backup of a save never committed,
    # with no archive folder to take it): the program says so and ends, and the next start uses the
    # built-in language, as the message tells the user.
    with SurveyServer(args.source_dir) as server, ClientFolder(args.build_dir, args.program, server) as client:
        data = instance_data_folder(client)
        os.makedirs(os.path.join(data, "bck"))
        with open(os.path.join(data, "bck", "NEW-UA5.srz"), "wb") as f:
            f.write(b"never committed")
        with open(os.path.join(data, "archive"), "w") as f:
            f.write("not a folder")
        with open(os.path.join(data, "InterfaceLanguage"), "w") as f:
            f.write("FRA\n")
        run = run_client(client, ["print started"], timeout=180)
        assert run.returncode == 1, (run.returncode, run.stdout, run.stderr[-3000:])
        assert "message: " in run.stdout, run.stdout
        assert "started" not in run.stdout, run.stdout
        assert open(os.path.join(data, "InterfaceLanguage")).read().strip() == "EXE"


if __name__ == "__main__":
    main()
