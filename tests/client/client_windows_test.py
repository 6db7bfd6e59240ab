#!/usr/bin/python3
"""The client program's windows as a user meets them, under a virtual display, against the
survey-server double (tests/client/client_harness.py):
- a store whose interrupted commit cannot be undone: after its message the start-up runs the
  "Connection" command it asks for (its login dialog shows) before any probe has answered;
- the main window's status list shows every header whole (its screenshot is a test artefact);
- the interface-language command stores French, which the next start speaks.
"""
import argparse
import os

from client_harness import ClientFolder, SurveyServer, instance_data_folder, run_client


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    artefacts = os.path.join(args.build_dir, "test-artefacts")
    os.makedirs(artefacts, exist_ok=True)
    main_png = os.path.join(artefacts, "client-windows-main-window.png")

    with SurveyServer(args.source_dir) as server, ClientFolder(args.build_dir, args.program, server) as client:
        # A commit stopped half-way, its archive unreadable.
        store = os.path.join(instance_data_folder(client), "bck")
        os.makedirs(store)
        open(os.path.join(store, "working.srz"), "wb").close()
        with open(os.path.join(store, "BCK-QX_Tmp.zip"), "wb") as f:
            f.write(b"not an archive")

        first = run_client(client, [
            "wait-widget PasswordDlg",
            "print login asked",
            "click BtnCancel",
            "wait-widget VirtKeybForm",
            "click BtnOK",
            "wait-ms 400",
            "check-headers main",
            f"screenshot main {main_png}",
            "action TAUILanguage",
            "wait-widget LanguageForm",
            "combo CBLanguage 1",
            "click BtnOK",
            "wait-done",
            "print-action TALoadNewAccountInfo",
            "quit",
        ], timeout=300)
        out = first.stdout
        assert first.returncode == 0, (first.returncode, out, first.stderr[-5000:])
        unusable = out.find("message: A problem occurred the last time your Tessaly files were saved.")
        assert unusable >= 0, out
        assert out.find("login asked", unusable) > unusable, out
        assert "headers checked: main" in out and "clipped header" not in out, out
        assert "message: The new user interface language will be active the next" in out, out
        assert "action: Connection\n" in out, out  # this run keeps its language
        assert os.path.getsize(main_png) > 1000

        second = run_client(client, ["print-action TALoadNewAccountInfo", "quit"], timeout=180)
        assert second.returncode == 0, (second.returncode, second.stdout, second.stderr[-5000:])
        assert "action: Connexion\n" in second.stdout, second.stdout
    print("client windows test passed")


if __name__ == "__main__":
    main()
