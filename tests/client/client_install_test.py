#!/usr/bin/python3
"""The client installed by an administrator and run by ordinary users, under a virtual display,
against the survey-server double.

- Installed with `cmake --install` into a prefix that is then made read-only, with an administrator's
  kivoscope.ini in its program folder, the client is run by an unprivileged user (uid 65534, through
  setpriv): first start, login, synchronisation, a page answered in the survey window and sent.
  Nothing is written to the program folder; the user's settings (installation identifier,
  transaction numbers) go to their own configuration file; every folder the client keeps is 0700
  and every file 0600, and a second local user can read none of them.
- With neither HOME nor XDG_DATA_HOME, the data folder falls back to the temporary folder: a folder
  another user made there first (open to all) is refused with the reason, and receives nothing.
- Touch mode starts the on-screen keyboard (onboard, inside a D-Bus session as on a desktop) when
  the login dialog's field takes the focus: its window appears on the display.
- Closing the program while its connection probe waits for a server that accepts and never
  answers ends the process within seconds, and the next start is not refused as already open.
"""
import argparse
import json
import re
import os
import shutil
import socket
import stat
import subprocess
import tempfile
import threading
import time

from client_harness import (SIGNING_KEY, ClientFolder, SurveyServer, VirtualDisplay, control, instance_name,
                            keep_gl_driver, login_steps, start_client, wait_for_line, write_script)

USER = 65534      # the field worker: an ordinary user
ATTACKER = 4711   # a second local user


def as_user(uid, command):
    return ["setpriv", "--reuid=%d" % uid, "--regid=%d" % uid, "--clear-groups", "--"] + command


def own(path, uid):
    os.makedirs(path, exist_ok=True)
    os.chown(path, uid, uid)
    os.chmod(path, 0o700)
    return path


def finish(process, timeout):
    try:
        return process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        out, err = process.communicate()
        raise AssertionError(("no end after %d s" % timeout, out, err[-3000:]))


def install(build_dir, prefix, server):
    subprocess.run(["cmake", "--install", build_dir, "--prefix", prefix], check=True, capture_output=True)
    program_folder = os.path.join(prefix, "lib", "oxbrow")
    # The administrator's settings: every user reads them, none writes them.
    with open(os.path.join(program_folder, "kivoscope.ini"), "w", newline="") as f:
        f.write("[Init]\r\nServerURL=%s\r\nLV_SIZE=350\r\nProxyHttp1.1=OK\r\nLocal_Http_Port=98\r\n"
                "Local_URL=http://127.0.0.1\r\nLogin=\r\nbckk=\r\n\r\n[NumBackUp]\r\n\r\n[Security]\r\n"
                "SigningKey=%s\r\n" % (server.service_url(), SIGNING_KEY))
    for folder, dirs, files in os.walk(prefix):
        for name in dirs + files:
            path = os.path.join(folder, name)
            if not os.path.islink(path):
                os.chmod(path, os.stat(path).st_mode & ~0o222 | 0o444 | (0o111 if os.path.isdir(path) else 0))
    os.chmod(prefix, 0o555)
    return program_folder


def tree(folder):
    return sorted((os.path.relpath(os.path.join(d, n), folder), os.lstat(os.path.join(d, n)).st_mtime_ns)
                  for d, dirs, files in os.walk(folder) for n in dirs + files)


def user_env(root, display, script, program, home=True):
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") and k not in ("HOME", "TMPDIR")}
    env.update({
        "OXBROW_UI_SCRIPT": script,
        "QTWEBENGINE_DISABLE_SANDBOX": "1",
        "QTWEBENGINE_CHROMIUM_FLAGS": "--no-sandbox --disable-gpu",
        "QT_QPA_PLATFORM": "xcb",
        "DISPLAY": display,
        "TMPDIR": os.path.join(root, "tmp"),
    })
    if home:
        env.update({
            "HOME": os.path.join(root, "home"),
            "XDG_DATA_HOME": os.path.join(root, "home", "data"),
            "XDG_CONFIG_HOME": os.path.join(root, "home", "config"),
            "XDG_CACHE_HOME": os.path.join(root, "home", "cache"),
            "XDG_RUNTIME_DIR": os.path.join(root, "home", "run"),
        })
    options = [o for o in env.get("ASAN_OPTIONS", "").split(":") if o]
    env["ASAN_OPTIONS"] = ":".join(options + ["new_delete_type_mismatch=0"])
    env.update(keep_gl_driver(program))
    return env


def readable_script(root, steps):
    fd, path = tempfile.mkstemp(prefix="script-", suffix=".txt", dir=root)
    with os.fdopen(fd, "w") as f:
        f.write("\n".join(steps) + "\n")
    os.chmod(path, 0o644)
    return path


def installed_for_an_ordinary_user(args):
    with SurveyServer(args.source_dir, with_fixtures=True) as server, VirtualDisplay() as display:
        root = tempfile.mkdtemp(prefix="client-install-", dir=args.build_dir)
        os.chmod(root, 0o755)
        seed = subprocess.run([args.seeder, server.service_url(), SIGNING_KEY, root], capture_output=True, text=True)
        assert seed.returncode == 0, seed.stderr
        control(server, json.loads(seed.stdout))
        prefix = os.path.join(root, "prefix")
        program_folder = install(args.build_dir, prefix, server)
        program = os.path.join(prefix, "bin", "oxbrow")
        installed = tree(prefix)
        home = own(os.path.join(root, "home"), USER)
        for sub in ("data", "config", "cache", "run"):
            own(os.path.join(home, sub), USER)
        tmp = os.path.join(root, "tmp")
        os.makedirs(tmp)
        os.chmod(tmp, 0o1777)
        probe = subprocess.run(as_user(USER, ["touch", os.path.join(program_folder, "probe")]), capture_output=True)
        assert probe.returncode != 0, "the program folder must be read-only for the user"

        script = readable_script(root, [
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
            "print synchronised",
            "select LVRespondentStatus 0",
            "action TAEditRespondentStatus",
            "wait-element #Id_1_102",
            "js document.getElementById('Id_1_102').click();"
            " document.getElementById('Id_2_201').value = 'Installed';"
            " document.getElementById('Id_3_301').value = '4';"
            " document.getElementsByName('TButtonItemX1')[0].click();",
            "wait-element #Id_5_502",
            "click LocalHTMLEngine/BtnClose",
            "wait-widget-gone LocalHTMLEngine",
            "wait-done",
            "wait-connected",
            "action TASynchronizeAllAccount",
            *login_steps(),
            "wait-done",
            "print answers sent",
            "quit",
        ])
        process = subprocess.Popen(as_user(USER, [program]), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                   env=user_env(root, display.display, script, program), cwd=home)
        out, err = finish(process, 400)
        assert process.returncode == 0, (process.returncode, out, err[-5000:])
        assert "answers sent" in out, (out, err[-5000:])
        # No file of the client's is taken for the server, and nothing was refused.
        for wrong in ("Cannot create file", "Server connection has failed", "Tessaly could not write"):
            assert wrong not in out, out
        status = control(server, {"holdings": True})["holdings"]["statuses"]["7-12"]["3-1"]
        assert (1, 102) in map(tuple, status["answers"]), status

        # The program folder is as installed; what the client wrote is in the user's folders.
        assert tree(prefix) == installed, set(tree(prefix)) ^ set(installed)
        name = instance_name(program_folder)
        data = os.path.join(home, "data", "Zorvex", name)
        config = os.path.join(home, "config", "Zorvex", name, "kivoscope.ini")
        written = open(config, newline="").read()
        assert "bckk={" in written and re.search(r"\[NumBackUp\]\r?\n\d+=\d+", written), written
        for top in (os.path.join(home, "data", "Zorvex"), os.path.join(home, "config", "Zorvex")):
            for folder, dirs, files in os.walk(top):
                info = os.stat(folder)
                assert info.st_uid == USER and stat.S_IMODE(info.st_mode) == 0o700, (folder, oct(info.st_mode))
                for f in files:
                    info = os.lstat(os.path.join(folder, f))
                    assert info.st_uid == USER and stat.S_IMODE(info.st_mode) == 0o600, (folder, f, oct(info.st_mode))
        assert os.path.isfile(os.path.join(data, "logs", "oxbrow.log"))
        # A second local user reads nothing of it: neither the store nor the log nor the settings.
        stores = [os.path.join(data, "bck", n) for n in os.listdir(os.path.join(data, "bck")) if n.endswith(".srz")]
        assert stores, os.listdir(os.path.join(data, "bck"))
        for target in stores[:1] + [os.path.join(data, "logs", "oxbrow.log"), config]:
            peek = subprocess.run(as_user(ATTACKER, ["cat", target]), capture_output=True)
            assert peek.returncode != 0 and not peek.stdout, target
        peek = subprocess.run(as_user(ATTACKER, ["ls", data]), capture_output=True)
        assert peek.returncode != 0, peek.stdout

        # Without HOME and XDG_DATA_HOME: a second user made the fallback folder first, open to all.
        planted = os.path.join(tmp, "Zorvex-%d" % USER)
        subprocess.run(as_user(ATTACKER, ["mkdir", "-m", "777", planted]), check=True)
        os.chmod(planted, 0o777)  # whatever the umask
        script = readable_script(root, ["print started"])
        process = subprocess.Popen(as_user(USER, [program]), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                   env=user_env(root, display.display, script, program, home=False), cwd=tmp)
        out, err = finish(process, 120)
        assert process.returncode == 1, (process.returncode, out, err[-3000:])
        assert "message: Tessaly cannot start: its data folder belongs to another user." in out, out
        assert planted in out, out
        assert "started" not in out, out
        assert os.listdir(planted) == [], os.listdir(planted)
        shutil.rmtree(root, ignore_errors=True)


def touch_keyboard(args):
    with SurveyServer(args.source_dir) as server, ClientFolder(args.build_dir, args.program, server) as client:
        release = os.path.join(client.root, "release-keyboard")
        script = write_script(client, [
            "wait-widget VirtKeybForm",
            "click CBVirtual",
            "click BtnOK",
            "wait-connected",
            "action TALoadNewAccountInfo",
            "wait-widget PasswordDlg",
            "print login shown",
            f"wait-file {release}",
            "click PasswordDlg/BtnCancel",
            "wait-done",
            "quit",
        ])
        from client_harness import client_env
        env = client_env(client, script)
        preload = env.pop("LD_PRELOAD", None)
        # A desktop session has a session bus, which the keyboard needs.
        command = ["dbus-run-session", "--"] + (["env", "LD_PRELOAD=" + preload] if preload else []) + [client.program_file]
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env,
                                   cwd=client.root)
        seen = wait_for_line(process, "login shown", 240)
        windows = ""
        deadline = time.time() + 60
        while time.time() < deadline and '"Onboard"' not in windows:
            time.sleep(0.5)
            windows = subprocess.run(["xwininfo", "-root", "-tree", "-display", client.display.display],
                                     capture_output=True, text=True).stdout
        open(release, "w").close()
        out, err = finish(process, 120)
        out = seen + out
        assert '"Onboard"' in windows, (windows, out, err[-3000:])
        assert "message: No on-screen keyboard" not in out, out
        assert process.returncode == 0, (process.returncode, out, err[-5000:])


class SilentServer:
    """Accepts connections, reads what comes, and never answers."""

    def __enter__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        self.held = []
        self.accepted = threading.Event()
        threading.Thread(target=self.serve, daemon=True).start()
        return self

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.held.append(connection)
            self.accepted.set()

    def service_url(self):
        return f"http://127.0.0.1:{self.port}/JaxelServer.JaxelServer_5_13/soap/IJaxelServer_5_13"

    def __exit__(self, *exc):
        self.listener.close()
        for connection in self.held:
            connection.close()


def closing_beside_a_silent_server(args):
    with SilentServer() as server, ClientFolder(args.build_dir, args.program, server) as client:
        process = start_client(client, [
            "wait-widget VirtKeybForm",
            "click BtnOK",
            "wait-ms 1500",
            "print closing",
            "quit",
        ])
        seen = wait_for_line(process, "closing", 180)
        closing = time.time()
        assert server.accepted.wait(30), "no probe reached the server"
        out, err = finish(process, 400)
        ended = time.time() - closing
        print("ended %.1f s after its window closed" % ended)
        assert process.returncode == 0, (process.returncode, seen + out, err[-5000:])
        assert ended < 30, "the program lingered %.0f s after its window closed" % ended
        again = start_client(client, ["wait-ms 500", "print started again", "quit"])
        out, err = finish(again, 240)
        assert "already open" not in out, out
        assert again.returncode == 0 and "started again" in out, (again.returncode, out, err[-3000:])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--seeder", required=True)
    args = parser.parse_args()
    closing_beside_a_silent_server(args)
    touch_keyboard(args)
    # Acting as a second, ordinary user needs the right to become one.
    if os.geteuid() == 0:
        installed_for_an_ordinary_user(args)
    else:
        print("installed for an ordinary user: not run, this test must run as root to become another user")
    print("client install test passed")


if __name__ == "__main__":
    main()
