#!/usr/bin/python3
"""The README's try-it command, scripts/try-demo, as a user runs it (the programs already built, so
with --no-build): it starts the survey-server double seeded with the demo account and starts the
client pointed at it. The client is driven through its test hook (OXBROW_UI_SCRIPT): "Connection"
with the demo login lists the campaign's three respondents, and the first one's survey shows its
first page. The command ends with the client, and stops the double.

Leak checking is left to the other client tests: this one checks the command.
"""
import argparse
import os
import signal
import subprocess
import tempfile

from client_harness import VirtualDisplay

STEPS = [
    "wait-widget VirtKeybForm",
    "click BtnOK",
    "wait-connected",
    "action TALoadNewAccountInfo",
    "wait-widget PasswordDlg",
    "text EdLogin demo",
    "text EdPassword Demo-Pw-2468",
    "click BtnOK",
    "wait-done",
    "wait-rows LVRespondentStatus 3",
    "print-rows LVRespondentStatus",
    "select LVRespondentStatus 0",
    "action TAEditRespondentStatus",
    "wait-page Do you keep a pet?",
    "print the first page is shown",
    "click BtnClose",
    "wait-done",
    # Closing offers to send the answer started; the login dialog asks for the password again.
    "quit",
    "wait-widget PasswordDlg",
    "text EdPassword Demo-Pw-2468",
    "click BtnOK",
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    args = parser.parse_args()

    with VirtualDisplay() as display, tempfile.TemporaryDirectory(dir=args.build_dir) as scratch:
        script = os.path.join(scratch, "steps.txt")
        with open(script, "w") as f:
            f.write("\n".join(STEPS) + "\n")
        env = dict(os.environ)
        env.update({
            "OXBROW_UI_SCRIPT": script,
            "DISPLAY": display.display,
            "QT_QPA_PLATFORM": "xcb",
            "QTWEBENGINE_DISABLE_SANDBOX": "1",
            "QTWEBENGINE_CHROMIUM_FLAGS": "--no-sandbox --disable-gpu",
            "ASAN_OPTIONS": "detect_leaks=0:new_delete_type_mismatch=0",
        })
        # A session of its own: on a time-out the command, the double and the client all go.
        command = subprocess.Popen([os.path.join(args.source_dir, "scripts", "try-demo"), "--build-dir",
                                    args.build_dir, "--no-build"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   text=True, env=env, start_new_session=True)
        try:
            out, err = command.communicate(timeout=400)
        except subprocess.TimeoutExpired:
            os.killpg(command.pid, signal.SIGKILL)
            out, err = command.communicate()
            raise AssertionError("try-demo did not end:\n%s\n%s" % (out[-5000:], err[-3000:]))
        assert command.returncode == 0, (command.returncode, out[-5000:], err[-5000:])
        assert "log in as demo with the password Demo-Pw-2468" in out, out
        rows = [line for line in out.splitlines() if line.startswith("row: ")]
        assert len(rows) == 3, out
        for surname in ("Adeyemi", "Costa", "Chen"):
            assert any(surname in row for row in rows), rows
        assert "the first page is shown" in out, out

    # The double is stopped with the client.
    port = [line for line in open(os.path.join(args.build_dir, "try", "server.out")) if line.startswith("PORT")]
    assert port, "the double never started"
    probe = subprocess.run(["/usr/bin/python3", "-c", "import socket,sys; s=socket.socket(); "
                            "sys.exit(s.connect_ex(('127.0.0.1', %d)) == 0)" % int(port[0].split()[1])])
    assert probe.returncode == 0, "the double still answers after the client ended"
    print("try-demo test passed")


if __name__ == "__main__":
    main()
