#!/usr/bin/python3
"""The real client program under a virtual display, against the survey-server test double.

Starts `oxbrow` from a program folder of its own (a link to the built program beside a
configuration file that names the double) with a data folder of its own, and drives it through its
test hook (OXBROW_UI_SCRIPT, a file of user steps; messages are printed instead of shown):
- the first start shows the main window (saved as an artefact) and logs the moved local port;
- a second start in the same folder is refused with the message and shows no window;
- the first one then closes normally.
Each test starts its own Xvfb (tests/client/client_harness.py).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from client_harness import ClientFolder, SurveyServer, run_client, start_client, wait_for_line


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
    print("client program test passed")


if __name__ == "__main__":
    main()
