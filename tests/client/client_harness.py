"""Helpers of the client program tests: the survey-server double, a program folder of the client
with its configuration file, and runs of the client under xvfb-run with a script of user steps."""
import hashlib
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

SIGNING_KEY = "client-test-key"
# The password of the accounts the tests' seeders give the double.
PASSWORD = "Field-Pw-4471"


class SurveyServer:
    """tests/server/survey_server.py on a port of its own, stopped at the end."""

    def __init__(self, source_dir, with_fixtures=False):
        self.script = os.path.join(source_dir, "tests", "server", "survey_server.py")
        self.options = ["--fixtures", os.path.join(source_dir, "tests", "server", "fixtures")] if with_fixtures else []

    def __enter__(self):
        env = dict(os.environ, SURVEY_SERVER_KEY=SIGNING_KEY)
        self.process = subprocess.Popen(["/usr/bin/python3", self.script] + self.options, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, env=env)
        first = self.process.stdout.readline().split()
        assert first and first[0] == "PORT", first
        self.port = int(first[1])
        return self

    def service_url(self):
        return f"http://127.0.0.1:{self.port}/JaxelServer.JaxelServer_5_13/soap/IJaxelServer_5_13"

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=10)


class VirtualDisplay:
    """An Xvfb server on a display number it picks itself (-displayfd), so that tests running at
    the same time never race for one."""

    def __enter__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x900x24",
                                         "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise AssertionError("Xvfb did not start")
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=10)


class ClientFolder:
    """A program folder (the built client linked in, the configuration file beside it) and a data
    folder ($XDG_DATA_HOME) under a fresh temporary folder of the build tree."""

    def __init__(self, build_dir, program, server, installation_key=""):
        self.build_dir = build_dir
        self.program = program
        self.server = server
        self.installation_key = installation_key

    def __enter__(self):
        self.display = VirtualDisplay().__enter__()
        self.root = tempfile.mkdtemp(prefix="client-run-", dir=self.build_dir)
        self.program_folder = os.path.join(self.root, "program")
        os.makedirs(self.program_folder)
        self.program_file = os.path.join(self.program_folder, "oxbrow")
        try:
            os.link(self.program, self.program_file)
        except OSError:
            shutil.copy2(self.program, self.program_file)
        self.xdg = os.path.join(self.root, "data")
        os.makedirs(self.xdg)
        self.config_home = os.path.join(self.root, "config")
        os.makedirs(self.config_home)
        # The configuration holds the signing key: readable by its owner only, as the client keeps it.
        ini = os.path.join(self.program_folder, "kivoscope.ini")
        with open(os.open(ini, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w", newline="") as f:
            f.write("[Init]\r\nServerURL=%s\r\nLV_SIZE=350\r\nProxyHttp1.1=OK\r\nLocal_Http_Port=98\r\n"
                    "Local_URL=http://127.0.0.1\r\nLogin=\r\nbckk=%s\r\n\r\n[NumBackUp]\r\n\r\n[Security]\r\n"
                    "SigningKey=%s\r\n" % (self.server.service_url(), self.installation_key, SIGNING_KEY))
        return self

    def data_folder(self):
        """The client's data folder for this program folder."""
        zorvex = os.path.join(self.xdg, "Zorvex")
        names = [n for n in os.listdir(zorvex) if os.path.isdir(os.path.join(zorvex, n))]
        assert len(names) == 1, names
        return os.path.join(zorvex, names[0])

    def __exit__(self, exc_type, *exc):
        self.display.__exit__()
        if exc_type is None:
            shutil.rmtree(self.root, ignore_errors=True)


def instance_name(program_folder):
    """The client's instance name for a program folder: the readable semaphore name and a digest
    of the whole folder path."""
    folder = program_folder.rstrip("/") + "/"
    readable = "KivoscopeMobileSem_" + folder.replace(":", "-").replace("/", "_").replace(" ", "")
    return readable + "-" + hashlib.md5(folder.encode()).hexdigest().upper()[:16]


def instance_data_folder(client):
    """The data folder the client will use for its program folder."""
    return os.path.join(client.xdg, "Zorvex", instance_name(client.program_folder))


def user_config_file(client):
    """The user's own configuration file of the client's program folder (what the client writes)."""
    return os.path.join(client.config_home, "Zorvex", instance_name(client.program_folder), "kivoscope.ini")


def client_env(client, script_file):
    env = dict(os.environ)
    env.update({
        "XDG_DATA_HOME": client.xdg,
        "XDG_CONFIG_HOME": client.config_home,
        "OXBROW_UI_SCRIPT": script_file,
        "QTWEBENGINE_DISABLE_SANDBOX": "1",
        "QTWEBENGINE_CHROMIUM_FLAGS": "--no-sandbox --disable-gpu",
        "QT_QPA_PLATFORM": "xcb",
        "DISPLAY": client.display.display,
    })
    # The web engine frees one of its own objects through a base of another size when a page that
    # has loaded content goes away (inside the library, not in the client).
    options = [o for o in env.get("ASAN_OPTIONS", "").split(":") if o]
    env["ASAN_OPTIONS"] = ":".join(options + ["new_delete_type_mismatch=0"])
    env.update(keep_gl_driver(client.program_file))
    return env


def keep_gl_driver(program):
    """Under the leak checker, the software GL driver is loaded at start so that it is never
    unloaded: its blocks left at exit are then traced to it (and suppressed by name) instead of to
    an unknown module."""
    driver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"
    linked = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    runtime = [line.split("=>")[1].split()[0] for line in linked.splitlines() if "libasan.so" in line]
    if not runtime or not os.path.exists(driver):
        return {}
    return {"LD_PRELOAD": runtime[0] + ":" + driver}


def write_script(client, steps):
    fd, path = tempfile.mkstemp(prefix="script-", suffix=".txt", dir=client.root)
    with os.fdopen(fd, "w") as f:
        f.write("\n".join(steps) + "\n")
    return path


def start_client(client, steps):
    script = write_script(client, steps)
    return subprocess.Popen([client.program_file],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            env=client_env(client, script), cwd=client.root)


def run_client(client, steps, timeout):
    process = start_client(client, steps)
    out, err = process.communicate(timeout=timeout)
    return subprocess.CompletedProcess(process.args, process.returncode, out, err)


def wait_for_line(process, text, timeout):
    """Reads the client's output until a line holds the text; fails on a script error or an end."""
    deadline = time.time() + timeout
    seen = []
    while time.time() < deadline:
        line = process.stdout.readline()
        if not line:
            err = process.stderr.read()
            raise AssertionError("client ended before %r:\n%s\n%s" % (text, "".join(seen), err[-5000:]))
        seen.append(line)
        if "script error" in line:
            raise AssertionError("".join(seen))
        if text in line:
            return "".join(seen)
    raise AssertionError("timed out waiting for %r:\n%s" % (text, "".join(seen)))


def control(server, command):
    """Sends a command to the double's control address and returns its JSON reply."""
    request = urllib.request.Request("http://127.0.0.1:%d/control" % server.port, data=json.dumps(command).encode(),
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=60) as reply:
        return json.loads(reply.read())


def login_steps(login=None):
    """The steps that log in through the password dialog, with a login typed when given."""
    steps = ["wait-widget PasswordDlg"]
    if login is not None:
        steps.append("text EdLogin " + login)
    return steps + ["text EdPassword " + PASSWORD, "click BtnOK"]
