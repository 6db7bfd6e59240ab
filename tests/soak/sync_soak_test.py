#!/usr/bin/python3
"""Synchronisation under a bad network, crashes and restarts, against the survey-server double.

The office's side is seeded (respondents, three statuses of its own, survey 12 with campaigns 3
and 4, the collector account "field"). A client folder logs in once ("Connection"). Then rounds,
until the time budget is spent: answers are given offline (new statuses, some with an uploaded
file, and edits of listed statuses, each with a token of its own), then the account is
synchronised ("&Surveys and Answers", or the answers-only send) through a proxy that cuts
requests, cuts or truncates replies and delays them; some synchronisations are killed (SIGKILL)
part way, and every command is a new start of the client. At the end one clean synchronisation
runs straight to the double (twice: the second removes the files the first sent).

Before the rounds, the faults known to have lost or brought back answers run once each, straight
against the double (see scenarios()).

It then asserts that every answer given offline is on the double exactly once (no status id was
given out twice, no status of the double was overwritten by another, every edit's last token is
there), that every uploaded file the double received whole is byte-identical, that the local
store holds what the double holds, that no status deleted offline is held anywhere, and that no
uploaded file is left in the store.

    sync_soak_test.py --source-dir DIR --build-dir DIR --driver PROGRAM [--seed N] [--budget S]
"""
import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fault_proxy import FaultProxy  # noqa: E402

SIGNING_KEY = "soak-test-key"
SOAP_PATH = "/JaxelServer.JaxelServer_5_13/soap/IJaxelServer_5_13"
OFFICE = {("3", "1"): "office-3-1", ("3", "2"): "office-3-2", ("4", "1"): "office-4-1"}


class Double:
    def __init__(self, source_dir):
        self.script = os.path.join(source_dir, "tests", "server", "survey_server.py")
        self.fixtures = os.path.join(source_dir, "tests", "server", "fixtures")

    def __enter__(self):
        env = dict(os.environ, SURVEY_SERVER_KEY=SIGNING_KEY)
        self.process = subprocess.Popen(["/usr/bin/python3", self.script, "--fixtures", self.fixtures],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
        first = self.process.stdout.readline().split()
        assert first and first[0] == "PORT", first
        self.port = int(first[1])
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=10)

    def control(self, command):
        request = urllib.request.Request("http://127.0.0.1:%d/control" % self.port, data=json.dumps(command).encode(),
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=60) as reply:
            return json.loads(reply.read())


def url(port):
    return "http://127.0.0.1:%d%s" % (port, SOAP_PATH)


class Client:
    def __init__(self, driver, root, log):
        self.driver = driver
        self.root = root
        self.log = log

    def command(self, name, port, seed=1, kill_after=None, **counts):
        args = [self.driver, name, "--root", self.root, "--server", url(port), "--key", SIGNING_KEY,
                "--seed", str(seed)]
        for option, value in counts.items():
            args += ["--" + option, str(value)]
        began = time.monotonic()
        process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        killed = False
        try:
            out, err = process.communicate(timeout=kill_after if kill_after is not None else 120)
        except subprocess.TimeoutExpired:
            if kill_after is None:
                raise
            process.send_signal(signal.SIGKILL)
            out, err = process.communicate()
            killed = True
        self.log.write("== %s seed %s%s: exit %s after %.2f s\n%s\n" % (
            name, seed, " killed" if killed else "", process.returncode, time.monotonic() - began, err[-4000:]))
        return process.returncode, out, killed

    def command_killed_when(self, name, port, condition, timeout=60):
        """Runs the command and kills it (SIGKILL) as soon as the condition holds; fails when the
        command ends first or the condition never holds."""
        args = [self.driver, name, "--root", self.root, "--server", url(port), "--key", SIGNING_KEY, "--seed", "1"]
        process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + timeout
        try:
            while not condition():
                assert process.poll() is None, "%s ended before it could be stopped" % name
                assert time.monotonic() < deadline, "%s never reached the point to stop it" % name
                time.sleep(0.02)
        finally:
            process.send_signal(signal.SIGKILL)
            _, err = process.communicate()
            self.log.write("== %s killed when the condition held: exit %s\n%s\n" % (name, process.returncode, err[-4000:]))


def header_files(header):
    """The files of an upload group's header (its text form): [(upload key, stored size)]."""
    tokens = [t.strip('"') for t in header.split(",")]
    files = []
    for i, token in enumerate(tokens):
        key = token.lstrip("$")
        if re.fullmatch(r"\d+(_\d+)+", key) and i + 1 < len(tokens) and tokens[i + 1].lstrip("$") == "*":
            count = int(tokens[i + 2].lstrip("$"))
            size = None
            for entry in tokens[i + 3:i + 3 + count]:
                tag, _, value = entry.lstrip("$").partition("=")
                if tag == "F":
                    size = int(value)
            files.append((key, size))
    return files


def open_text(status, answer):
    for ident, text in status["open"]:
        if ident == answer:
            return text.lstrip("\x07")
    return None


def status_key(g):
    return "%d-%d" % (g["campaign"], g["status"])


def scenarios(client, double, rng):
    """The faults known to have lost or brought back answers, each once, straight against the
    double: a status download cut after the statuses were posted; two campaigns whose second pass
    fails; statuses added and then deleted offline (never sent, sent by a synchronisation that
    failed before its post, posted with the reply lost, and posted by a synchronisation killed
    before its commit); a post refused by the server. Gives the answers given, the keys of the
    statuses deleted and what already went wrong."""
    given, deleted, failures = [], set(), []

    def answer(round_number, **counts):
        code, out, _ = client.command("answer", double.port, seed=rng.randrange(1 << 30), round=round_number,
                                      **counts)
        assert code == 0, "offline answers failed in round %d" % round_number
        lines = [json.loads(line) for line in out.splitlines() if line.startswith("{")]
        given.extend(lines)
        return lines

    def synchronise(*faults):
        double.control({"faults": list(faults)})
        client.command("sync", double.port, seed=rng.randrange(1 << 30))
        double.control({"clear_faults": True})

    def restart():
        code, out, _ = client.command("dump", double.port)
        assert code == 0, "the store could not be read"
        return json.loads(out.splitlines()[-1])

    def server_statuses():
        return double.control({"holdings": True})["holdings"]["statuses"].get("7-12", {})

    def delete(g):
        code, _, _ = client.command("delete", double.port, campaign=g["campaign"], status=g["status"])
        assert code == 0, "status %s could not be deleted" % status_key(g)
        deleted.add(status_key(g))

    # The statuses were posted, then every way of downloading them is cut: what the server took
    # stays the local copy.
    answer(901, new=1, edit=2, files=1)
    synchronise(*({"op": op, "kind": "drop", "after": 0, "times": 50}
                  for op in ("GetFirstIDLogRespondentStatus", "GetLastIDLogRespondentStatus", "GetLogRespondentStatus")))
    local, held = restart(), server_statuses()
    for key, texts in local.get("texts", {}).items():
        if key not in held:
            continue
        server = (open_text(held[key], 201) or "", open_text(held[key], 202) or "", "203" in held[key]["files"])
        mine = (texts["created"].lstrip("\x07"), texts["edited"].lstrip("\x07"), "203" in texts["files"])
        if mine != server:
            failures.append("after a cut status download, status %s holds %s here and %s on the server" %
                            (key, mine, server))

    # A full pass of campaign 3, then campaign 4's pass refused: campaign 3 is not sent again.
    answer(902, new=200, campaign=3)
    answer(903, new=1, files=1, campaign=4)
    synchronise({"op": "PostLogRespondentStatus", "kind": "fault", "message": "refused", "skip": 1, "times": 50})
    local = restart()
    if local["pending_by_campaign"].get("3", 0) != 0:
        failures.append("%d changes of campaign 3, taken by the server, are pending again after a restart" %
                        local["pending_by_campaign"]["3"])
    if local["pending_by_campaign"].get("4", 0) == 0:
        failures.append("the refused pass of campaign 4 left nothing pending")

    # Added, then deleted offline, never sent.
    delete(answer(904, new=1, campaign=3)[0])
    # Added, a synchronisation fails before its post (the upload refused), then deleted.
    new = answer(905, new=1, files=1, campaign=3)[0]
    synchronise({"op": "PostBlocUploadedFileHeader", "kind": "fault", "message": "refused", "times": 50})
    delete(new)
    # Added, posted with the reply lost, then deleted: the server holds it until the next
    # synchronisation deletes it there.
    new = answer(906, new=1, campaign=3)[0]
    synchronise({"op": "PostLogRespondentStatus", "kind": "drop", "after": 0, "times": 50})
    delete(new)
    # Added, then the synchronisation is stopped (SIGKILL) once the server took its post and before
    # the reply came, so before its commit; deleted after the restart: the deletion is sent.
    new = answer(907, new=1, campaign=3)[0]
    double.control({"faults": [{"op": "PostLogRespondentStatus", "kind": "delay", "ms": 20000, "times": 1}]})
    client.command_killed_when("sync", double.port, lambda: status_key(new) in server_statuses())
    double.control({"clear_faults": True})
    delete(new)
    synchronise()
    if status_key(new) in server_statuses():
        failures.append("status %s, posted by a synchronisation stopped before its commit and then deleted, "
                        "is still on the server" % status_key(new))
    # Added with a file, its post refused by the server (a SOAP fault, whatever the retries): the
    # server applied nothing, so the status stays an insertion and its file is sent under the
    # insertion's key, never as an update's.
    new = answer(908, new=1, files=1, campaign=3)[0]
    synchronise({"op": "PostLogRespondentStatus", "kind": "fault", "message": "refused", "times": 50})
    synchronise()
    update_key = "%d_%d_203_%d" % (new["campaign"], new["status"], new["status"])
    for upload in double.control({"holdings": True})["holdings"]["uploads"]:
        if any(name == update_key for name, _ in header_files(upload["header"])):
            failures.append("status %s, refused by the server, was sent again as an update" % status_key(new))
            break
    local = restart()
    for key in sorted(deleted):
        if key in local["statuses"]:
            failures.append("status %s, deleted offline, is back after a restart" % key)
    return given, deleted, failures


def check(given, holdings, local, root, deleted=frozenset()):
    failures = []
    held = holdings["statuses"].get("7-12", {})
    for key in sorted(deleted):
        if key in held or key in local["statuses"]:
            failures.append("status %s was deleted here but is held %s" %
                            (key, "on the server" if key in held else "here"))
    # The collector account's uploaded files, on the server since the first clean
    # synchronisation, are gone from the store.
    left = sorted(name for name in os.listdir(os.path.join(root, "bck")) if name.endswith(".tuf"))
    if left:
        failures.append("uploaded files left in the store after the clean synchronisation: %s" % left)
    given = [g for g in given if status_key(g) not in deleted]
    created = [g for g in given if g["kind"] == "new"]
    seen = {}
    for g in created:
        key = "%d-%d" % (g["campaign"], g["status"])
        if key in seen:
            failures.append("status %s was given out twice (%s and %s)" % (key, seen[key], g["token"]))
        seen[key] = g["token"]
    for (campaign, status), token in OFFICE.items():
        key = campaign + "-" + status
        if key not in held or open_text(held[key], 201) != token:
            failures.append("the office's status %s was overwritten or lost" % key)
    for g in created:
        key = "%d-%d" % (g["campaign"], g["status"])
        found = [k for k, s in held.items() if open_text(s, 201) == g["token"]]
        if not found:
            failures.append("answer %s (status %s) never reached the server" % (g["token"], key))
        elif found != [key]:
            failures.append("answer %s is held as %s, given as %s" % (g["token"], found, key))
    last_edit = {}
    for g in given:
        if g["kind"] == "edit":
            last_edit["%d-%d" % (g["campaign"], g["status"])] = g["token"]
    for key, token in last_edit.items():
        if key not in held or open_text(held[key], 202) != token:
            failures.append("edit %s of status %s is not on the server (%s)" %
                            (token, key, open_text(held[key], 202) if key in held else "no status"))
    # Files: every upload the double received whole that holds a given file holds its bytes.
    for g in created:
        if not g["file"]:
            continue
        campaign, status = g["campaign"], g["status"]
        key = "%d-%d" % (campaign, status)
        with open(os.path.join(root, "given", g["token"] + ".bin"), "rb") as f:
            original = f.read()
        if key in held and "203" not in held[key]["files"]:
            failures.append("file of %s is not listed in status %s" % (g["token"], key))
        names = {"%d_0_203_%d" % (campaign, status), "%d_%d_203_%d" % (campaign, status, status)}
        whole = 0
        for upload in holdings["uploads"]:
            if not upload["keys"] or upload["keys"][-1] == -1:
                continue  # a pass that never ended: sent again whole by the next attempt
            data = bytes.fromhex(upload["hex"])
            offset = 0
            for name, size in header_files(upload["header"]):
                if name in names:
                    whole += 1
                    try:
                        same = zlib.decompress(data[offset:offset + size]) == original
                    except zlib.error:
                        same = False
                    expected = sum(size for _, size in header_files(upload["header"]))
                    if not same or expected != len(data):
                        failures.append("file of %s arrived altered (%d bytes received for a group of %d in "
                                        "blocks %s)" % (g["token"], len(data), expected, upload["blocks"]))
                offset += size
        if whole == 0:
            failures.append("file of %s never arrived whole" % g["token"])
    server_statuses = {k: s["hex"] for k, s in held.items()}
    if local["statuses"] != server_statuses:
        only_local = sorted(set(local["statuses"]) - set(server_statuses))
        only_server = sorted(set(server_statuses) - set(local["statuses"]))
        differ = sorted(k for k in set(local["statuses"]) & set(server_statuses)
                        if local["statuses"][k] != server_statuses[k])
        failures.append("the local store differs from the server: only local %s, only on the server %s, "
                        "different %s" % (only_local, only_server, differ))
    if local["pending"] != 0:
        failures.append("%d changes are still pending after the clean synchronisation" % local["pending"])
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--seed", type=int, default=34)
    parser.add_argument("--budget", type=float, default=60.0)
    parser.add_argument("--rate", type=float, default=0.25)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    started = time.monotonic()
    root = tempfile.mkdtemp(prefix="sync-soak-", dir=args.build_dir)
    log_path = os.path.join(root, "commands.log")
    with Double(args.source_dir) as double, open(log_path, "w") as log:
        seed = subprocess.run([args.driver, "seed", url(double.port), SIGNING_KEY, root], capture_output=True,
                              text=True)
        assert seed.returncode == 0, seed.stderr
        double.control(json.loads(seed.stdout))
        client = Client(args.driver, os.path.join(root, "client"), log)
        code, _, _ = client.command("connect", double.port)
        assert code == 0, open(log_path).read()

        given, deleted, failures = scenarios(client, double, rng)
        rounds = kills = 0
        with FaultProxy(double.port, args.seed, args.rate) as proxy:
            while time.monotonic() - started < args.budget:
                rounds += 1
                code, out, _ = client.command("answer", double.port, seed=rng.randrange(1 << 30), round=rounds,
                                              new=rng.randint(1, 3), edit=rng.randint(0, 2), files=rng.randint(0, 1))
                assert code == 0, "offline answers failed in round %d; see %s" % (rounds, log_path)
                given += [json.loads(line) for line in out.splitlines() if line.startswith("{")]
                kill_after = rng.uniform(0.05, 1.5) if rng.random() < 0.4 else None
                name = "sync" if rng.random() < 0.75 else "post"
                _, _, killed = client.command(name, proxy.port, seed=rng.randrange(1 << 30), kill_after=kill_after)
                kills += killed
            counts = dict(proxy.counts)

        # Twice: a file sent by a synchronisation leaves the store with the next one, once the
        # commit of the first has archived the log file that refers to it.
        for _ in range(2):
            code, _, _ = client.command("sync", double.port)
            assert code == 0, "the clean synchronisation failed; see %s" % log_path
        code, out, _ = client.command("dump", double.port)
        assert code == 0, "the store could not be read; see %s" % log_path
        local = json.loads(out.splitlines()[-1])
        holdings = double.control({"holdings": True})["holdings"]

    print("%d rounds, %d kills, %d answers given (%d new), proxy %s" %
          (rounds, kills, len(given), sum(g["kind"] == "new" for g in given), counts))
    failures += check(given, holdings, local, os.path.join(root, "client"), deleted)
    if failures:
        with open(os.path.join(root, "holdings.json"), "w") as f:
            json.dump({"given": given, "deleted": sorted(deleted), "holdings": holdings, "local": local}, f)
        print("\n".join(failures))
        print("commands and their messages: " + log_path)
        sys.exit(1)
    shutil.rmtree(root, ignore_errors=True)
    print("synchronisation soak passed")


if __name__ == "__main__":
    main()
