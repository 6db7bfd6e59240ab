#!/usr/bin/python3
"""The real client program answering pages with uploads and synchronising through a bad network,
killed (SIGKILL) at random moments and started again, against the survey-server double.

The seeder (client_survey_seeder.cpp --uploads) gives the double survey 12 (page 10; for "Yes" the
upload of page 20; page 30 with "finish"), campaign 3 and twelve respondent statuses. The client
reaches the double through the fault proxy of the synchronisation soak, which spoils requests and
replies while the client synchronises.

Each round is one start of the client: two statuses not answered before are opened and answered
(page 10 with a token of their own, for "Yes" a file of their own on page 20), the survey window is
closed, and the account is synchronised. A round is killed at a random moment: while the pages
are answered (a page step or an upload, with its save), or while it synchronises; a round that
does not end in time is killed too. At the end one clean synchronisation runs. Every page answer
that the next page showed as accepted must be on the double, every accepted file byte for byte,
and the double must hold the campaign's twelve statuses and no other. The counts of rounds, kills
and accepted answers are printed.

    client_answer_soak_test.py --source-dir DIR --build-dir DIR --program PROGRAM --seeder PROGRAM
                               [--seed N] [--budget S]
"""
import argparse
import os
import queue
import random
import signal
import sys
import threading
import time

from client_harness import ClientFolder, SurveyServer, control, login_steps, start_client
from client_answer_kill_test import held_file, page_ten_script, seed_double, upload_bytes, upload_script

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "soak"))
from fault_proxy import FaultProxy  # noqa: E402

STATUSES = 12
# When a round is killed: seconds after a line of its output (within a range).
MOMENTS = [("open", 0.0, 1.5),        # a page's step and its save
           ("accepted", 0.0, 1.5),    # the upload's step and its save
           ("syncing", 0.2, 4.0),     # the synchronisation through the proxy
           (None,)]                   # not killed
SOAP_PATH = "/JaxelServer.JaxelServer_5_13/soap/IJaxelServer_5_13"


class ThroughProxy:
    """The double as the client reaches it: through the proxy."""

    def __init__(self, proxy):
        self.proxy = proxy

    def service_url(self):
        return "http://127.0.0.1:%d%s" % (self.proxy.port, SOAP_PATH)


def lines_of(process):
    """A queue of the process's output lines, None at its end."""
    lines = queue.Queue()

    def read():
        for line in process.stdout:
            lines.put(line)
        lines.put(None)

    threading.Thread(target=read, daemon=True).start()
    threading.Thread(target=process.stderr.read, daemon=True).start()
    return lines


def run_round(client, steps, kill_marker, kill_delay, limit, on_line, log, final=False):
    """Runs the client (its steps, then "done" and "quit"); kills it kill_delay seconds after the
    marker line (never when None), or when it is still running after limit seconds. "killed",
    "ended", "late" when its time was up, "closing" when it had not ended 30 seconds after its last
    step, or "stalled" when its steps failed (a synchronisation through the proxy may ask again or take longer than the steps
    wait). The final run must get through its steps."""
    process = start_client(client, steps + ["print done", "quit"])
    lines = lines_of(process)
    deadline = time.monotonic() + limit
    kill_at = None
    stalled = done = False
    seen = []
    log.write("== round: kill after %r + %.2f s\n" % (kill_marker, kill_delay))
    while True:
        now = time.monotonic()
        if (kill_at is not None and now >= kill_at) or now >= deadline:
            assert done or not final, "the final run did not end; see " + log.name
            process.send_signal(signal.SIGKILL)
            process.wait(timeout=60)
            log.write("killed\n")
            if done or kill_at is None or now < kill_at:
                print("a run killed when its time was up, after:\n  " + "  ".join(seen[-6:]), end="")
            return "closing" if done else "killed" if kill_at is not None and now >= kill_at else "late"
        wait = min(deadline, kill_at if kill_at is not None else deadline) - now
        try:
            line = lines.get(timeout=max(0.01, wait))
        except queue.Empty:
            continue
        if line is None:
            process.wait(timeout=60)
            log.write("ended with %s\n" % process.returncode)
            if stalled:
                return "stalled"
            assert process.returncode == 0, "the client ended with %s; see %s" % (process.returncode, log.name)
            return "ended"
        log.write(line)
        log.flush()
        seen.append(line)
        if "script error" in line:
            assert not final, "the final run failed; see " + log.name
            stalled = True
            continue
        if line.strip() == "done":
            done = True
            deadline = min(deadline, time.monotonic() + 30)
            kill_at = None
        on_line(line)
        if kill_marker is not None and kill_at is None and not done and kill_marker in line:
            kill_at = time.monotonic() + kill_delay


def answer_steps(status, yes, token, file_seed, file_size):
    """Opens the status (row status - 1), answers page 10 and, for "Yes", the upload of page 20,
    printing what each next page accepted, then closes the survey window."""
    steps = [
        "select LVRespondentStatus %d" % (status - 1),
        "action TAEditRespondentStatus",
        "wait-element #Id_1_101",
        "print open %d" % status,
        page_ten_script(yes, token, 5),
    ]
    if yes:
        steps += [
            "wait-element [name=TUploadAnswerItemX4_401]",
            "print accepted %d page %s" % (status, token),
            upload_script(file_size, file_seed, "f%d.bin" % status),
            "wait-element #Id_5_502",
            "print accepted %d file %d %d" % (status, file_seed, file_size),
        ]
    else:
        steps += ["wait-element #Id_5_502", "print accepted %d page %s" % (status, token)]
    return steps + ["click LocalHTMLEngine/BtnClose", "wait-widget-gone LocalHTMLEngine"]


def offered_sync(client):
    """True when the next start finds files written and never committed: it sets them aside and
    offers the synchronisation, which asks for the password at once (a commit stopped part way is
    done again instead)."""
    folder = os.path.join(client.data_folder(), "bck")
    names = os.listdir(folder)
    written = any("NEW-" in n and n.lower().endswith((".srz", ".tuf")) for n in names)
    return written and not ("working.srz" in names and "BCK-QX_Tmp.zip" in names)


def start_steps(client):
    steps = ["print syncing", *login_steps(), "wait-done"] if offered_sync(client) else []
    return steps + ["wait-rows LVRespondentStatus %d" % STATUSES]


def sync_steps():
    return ["wait-connected", "print syncing", "action TASynchronizeAllAccount", *login_steps(), "wait-done",
            "print synchronised"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--seeder", required=True)
    parser.add_argument("--seed", type=int, default=51)
    parser.add_argument("--budget", type=float, default=180.0)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    started = time.monotonic()

    with SurveyServer(args.source_dir, with_fixtures=True) as server, \
            FaultProxy(server.port, args.seed, 0.0) as proxy, \
            ClientFolder(args.build_dir, args.program, ThroughProxy(proxy)) as client:
        seed_double(server, args.seeder, client)
        accepted_pages, accepted_files = {}, {}
        faults = [False]
        log = open(os.path.join(client.root, "rounds.log"), "w")

        def note(line):
            words = line.split()
            if words[:1] == ["accepted"] and words[2] == "page":
                accepted_pages[int(words[1])] = words[3]
            elif words[:1] == ["accepted"] and words[2] == "file":
                accepted_files[int(words[1])] = (int(words[3]), int(words[4]))
            elif words[:1] == ["syncing"] and faults[0]:
                proxy.rate = 0.25

        run_round(client, ["wait-widget VirtKeybForm", "click BtnOK", "wait-connected", "action TALoadNewAccountInfo",
                           *login_steps("field"), "wait-done", "wait-rows LVRespondentStatus %d" % STATUSES],
                  None, 0, 300, note, log, final=True)

        rounds = kills = lates = stalls = closings = 0
        faults[0] = True
        following = 1
        while following <= STATUSES and time.monotonic() - started < args.budget:
            rounds += 1
            proxy.rate = 0.0
            steps = start_steps(client)
            for _ in range(2):
                if following > STATUSES:
                    break
                yes = rng.random() < 0.7
                steps += answer_steps(following, yes, "t%d-%d" % (rounds, following), rng.randrange(1, 250),
                                      rng.randrange(1000, 150000))
                following += 1
            steps += sync_steps()
            # The moments come in turn, each round at a random time within its own.
            moment = MOMENTS[(rounds - 1) % len(MOMENTS)]
            marker, delay = moment[0], rng.uniform(*moment[1:]) if moment[0] else 0
            outcome = run_round(client, steps, marker, delay, 100, note, log)
            kills += outcome in ("killed", "late")
            lates += outcome == "late"
            stalls += outcome == "stalled"
            closings += outcome == "closing"

        faults[0] = False
        proxy.rate = 0.0
        run_round(client, start_steps(client) + sync_steps(), None, 0, 300, note, log, final=True)
        log.close()
        holdings = control(server, {"holdings": True})["holdings"]

    held = holdings["statuses"].get("7-12", {})
    failures = []
    for status, token in sorted(accepted_pages.items()):
        shown = held.get("3-%d" % status, {})
        if (201, "\x07" + token) not in map(tuple, shown.get("open", [])):
            failures.append("the accepted page 10 of status %d (%s) is not on the double: %s" % (status, token, shown))
    for status, (file_seed, size) in sorted(accepted_files.items()):
        if not held_file(holdings, status, upload_bytes(size, file_seed)):
            failures.append("the accepted file of status %d is not on the double byte for byte" % status)
    if sorted(held) != sorted("3-%d" % s for s in range(1, STATUSES + 1)):
        failures.append("the double holds the statuses %s" % sorted(held))
    print("%d rounds, %d kills (%d at the time limit), %d runs whose steps stopped, %d closings that did not end, "
          "%d page answers and %d files accepted, proxy %s" % (rounds, kills, lates, stalls, closings,
                                                                len(accepted_pages), len(accepted_files), proxy.counts))
    assert not failures, "\n".join(failures)
    print("client answer soak passed")


if __name__ == "__main__":
    main()
