#!/usr/bin/python3
"""The README's try-it command, scripts/try-demo, as a user runs it (the programs already built, so
with --no-build): it starts the survey-server double seeded with the demo account and starts the
client pointed at it, its configuration (which holds the signing key) readable by its owner only.
The client is driven through its test hook (OXBROW_UI_SCRIPT): "Connection" with the demo login
lists the campaign's three respondents, which brings the double's web resources; the first one's
survey is answered to the end: page 10 ("No"), page 30 when the rotation shows it first, page 40
from its select2 drop-down, then "finish"; "Surveys and Answers" sends the answers, and the double
holds the colour chosen. The command ends with the client, and stops the double.

Leak checking is left to the other client tests: this one checks the command.
"""
import argparse
import json
import os
import signal
import stat
import subprocess
import tempfile
import threading
import urllib.request

from client_harness import VirtualDisplay

PASSWORD = "Demo-Pw-2468"
# On page 40, the drop-down is opened and its second colour chosen as a hand does (select2 takes
# the choice on the mouse button's release).
CHOOSE_COLOUR = ("jQuery('#Id_6_601').select2('open');"
                 " jQuery('.select2-results__option').filter(function() { return jQuery(this).text() =="
                 " 'Sky \"blue\"'; }).trigger('mouseup');")


def steps(flag):
    return [
        "wait-widget VirtKeybForm",
        "click BtnOK",
        "wait-connected",
        "action TALoadNewAccountInfo",
        "wait-widget PasswordDlg",
        "text EdLogin demo",
        "text EdPassword " + PASSWORD,
        "click BtnOK",
        "wait-done",
        "wait-rows LVRespondentStatus 3",
        "print-rows LVRespondentStatus",
        "select LVRespondentStatus 0",
        "action TAEditRespondentStatus",
        "wait-page Do you keep a pet?",
        "print the first page is shown",
        "js document.getElementById('Id_1_102').click(); document.getElementsByName('TButtonItemX1')[0].click();",
        "wait-page-gone Do you keep a pet?",
        # The rotation shows page 30 or page 40 first: page 30's box, then on to page 40.
        'wait-element [name="TButtonItemX2"]',
        "js if (document.getElementById('Id_5_501')) { document.getElementById('Id_5_501').click();"
        " document.getElementsByName('TButtonItemX1')[0].click(); }",
        "wait-element #Id_6_601 + .select2-container",
        "js " + CHOOSE_COLOUR,
        'wait-element #Id_6_601 option[value="603"]:checked',
        "print the colour is chosen",
        "js document.getElementsByName('TButtonItemX2')[0].click();",
        # The finish leaves the contact's other answers in place of the page: close the window.
        "wait-hidden LocalHTMLEngine/EmbeddedWB1",
        "wait-shown LocalHTMLEngine/LVRespondentStatus",
        "click LocalHTMLEngine/BtnClose",
        "wait-widget-gone LocalHTMLEngine",
        "wait-done",
        "wait-connected",
        "action TASynchronizeAllAccount",
        "wait-widget PasswordDlg",
        "text EdPassword " + PASSWORD,
        "click BtnOK",
        "wait-done",
        "print the answers are sent",
        "wait-file " + flag,
        "quit",
    ]


def holdings(port):
    request = urllib.request.Request("http://127.0.0.1:%d/control" % port, data=json.dumps({"holdings": True}).encode(),
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=30) as reply:
        return json.loads(reply.read())["holdings"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    args = parser.parse_args()

    with VirtualDisplay() as display, tempfile.TemporaryDirectory(dir=args.build_dir) as scratch:
        script = os.path.join(scratch, "steps.txt")
        flag = os.path.join(scratch, "checked")
        with open(script, "w") as f:
            f.write("\n".join(steps(flag)) + "\n")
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
        timer = threading.Timer(400, lambda: os.killpg(command.pid, signal.SIGKILL))
        timer.start()
        lines, held, mode = [], None, None
        try:
            # While the client waits after sending, the double is asked what it holds.
            for line in command.stdout:
                lines.append(line)
                if "the answers are sent" in line:
                    port = [p for p in open(os.path.join(args.build_dir, "try", "server.out"))
                            if p.startswith("PORT")]
                    held = holdings(int(port[0].split()[1]))
                    ini = os.path.join(args.build_dir, "try", "program", "kivoscope.ini")
                    mode = stat.S_IMODE(os.stat(ini).st_mode)
                    open(flag, "w").close()
            err = command.stderr.read()
            command.wait()
        finally:
            timer.cancel()
        out = "".join(lines)
        assert command.returncode == 0, (command.returncode, out[-5000:], err[-5000:])
        assert "log in as demo with the password Demo-Pw-2468" in out, out
        rows = [line for line in out.splitlines() if line.startswith("row: ")]
        assert len(rows) == 3, out
        for surname in ("Adeyemi", "Costa", "Chen"):
            assert any(surname in row for row in rows), rows
        assert "the first page is shown" in out, out
        assert "the colour is chosen" in out, out
        assert "page script error" not in out, out
        assert mode == 0o600, oct(mode or 0)
        assert held is not None, out[-5000:]
        status = held["statuses"]["7-12"]["3-1"]
        answers = sorted(map(tuple, status["answers"]))
        assert (1, 102) in answers and (6, 603) in answers, status

    # The double is stopped with the client.
    port = [line for line in open(os.path.join(args.build_dir, "try", "server.out")) if line.startswith("PORT")]
    assert port, "the double never started"
    probe = subprocess.run(["/usr/bin/python3", "-c", "import socket,sys; s=socket.socket(); "
                            "sys.exit(s.connect_ex(('127.0.0.1', %d)) == 0)" % int(port[0].split()[1])])
    assert probe.returncode == 0, "the double still answers after the client ended"
    print("try-demo test passed")


if __name__ == "__main__":
    main()
