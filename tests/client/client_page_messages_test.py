#!/usr/bin/python3
"""The survey window tells the field worker why a page comes back, in the interface language (the
real client in French, under a virtual display, against the survey-server double).

The seeder (client_survey_seeder.cpp --checks) gives the double the collector account "field"
(upload limit 200 KB) with survey 12: page 10 (a number without a message of its own for a text
that is no number), for "Yes" the upload of page 20 (a file-type check without a size message),
then page 30 with "finish".

- "abc" as the number: page 10 comes back saying a number is expected.
- a file of 250,000 bytes: page 20 comes back naming the limit; a small file goes on.
- the finish of page 30 while the data folder's store cannot be written (its folder replaced by a
  file): page 30 comes back saying a local file could not be written; once the folder is back, the
  finish is kept and the synchronisation brings the answers and the file to the double.
"""
import argparse
import os
import shutil

from client_answer_kill_test import held_file, seed_double, upload_bytes, upload_script
from client_harness import ClientFolder, SurveyServer, control, instance_data_folder, login_steps, start_client, \
    wait_for_line
from client_survey_test import finish


def sent(script):
    """The script, after marking the page shown: "wait-element-gone #sent" then waits for the next one."""
    return "js document.body.appendChild(document.createElement('i')).id = 'sent'; " + script


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--seeder", required=True)
    args = parser.parse_args()

    with SurveyServer(args.source_dir, with_fixtures=True) as server, \
            ClientFolder(args.build_dir, args.program, server) as client:
        seed_double(server, args.seeder, client, "--checks")
        data = instance_data_folder(client)
        os.makedirs(data)
        with open(os.path.join(data, "InterfaceLanguage"), "w") as f:
            f.write("FRA\n")
        # Files the script waits for: the test makes each once the client has said what it must.
        read_number, read_file = os.path.join(client.root, "number-read"), os.path.join(client.root, "file-read")
        broken = os.path.join(client.root, "store-broken")
        mended = os.path.join(client.root, "store-mended")
        photo = upload_bytes(3000, 5)

        run = start_client(client, [
            "wait-widget VirtKeybForm",
            "click BtnOK",
            "wait-connected",
            "action TALoadNewAccountInfo",
            *login_steps("field"),
            "wait-done",
            "wait-connected",
            "action TASynchronizeAllAccount",
            *login_steps(),
            "wait-done",
            "wait-rows LVRespondentStatus 1",
            "select LVRespondentStatus 0",
            "action TAEditRespondentStatus",
            "wait-element #Id_1_101",
            sent("document.getElementById('Id_1_101').click();"
                 " document.getElementById('Id_2_201').value = 'Rex';"
                 " document.getElementById('Id_3_301').value = 'abc';"
                 " document.getElementsByName('TButtonItemX1')[0].click();"),
            "wait-element-gone #sent",
            "wait-element #Id_3_301",
            "print number refused",
            f"wait-file {read_number}",
            "js document.getElementById('Id_3_301').value = '3';"
            " document.getElementsByName('TButtonItemX1')[0].click();",
            "wait-element [name=TUploadAnswerItemX4_401]",
            "js document.body.appendChild(document.createElement('i')).id = 'sent';",
            upload_script(250000, 9, "big.bin"),
            "wait-element-gone #sent",
            "wait-element [name=TUploadAnswerItemX4_401]",
            "print file refused",
            f"wait-file {read_file}",
            upload_script(len(photo), 5, "pet.bin"),
            "wait-element #Id_5_502",
            "print store to break",
            f"wait-file {broken}",
            sent("document.getElementById('Id_5_502').click();"
                 " document.getElementsByName('TButtonItemX2')[0].click();"),
            "wait-element-gone #sent",
            "wait-element #Id_5_502",
            "print finish refused",
            f"wait-file {mended}",
            "js document.getElementsByName('TButtonItemX2')[0].click();",
            "wait-hidden LocalHTMLEngine/EmbeddedWB1",
            "click LocalHTMLEngine/BtnClose",
            "wait-widget-gone LocalHTMLEngine",
            "wait-done",
            "wait-connected",
            "action TASynchronizeAllAccount",
            *login_steps(),
            "wait-done",
            "print synchronised",
            "quit",
        ])
        # The page's message comes once the page has loaded, after the steps that wait for the page.
        out = wait_for_line(run, "message: Un nombre est attendu.", 300)
        open(read_number, "w").close()
        out += wait_for_line(run, "message: Le fichier d\u00e9passe la taille maximale de 200 Ko.", 120)
        open(read_file, "w").close()
        out += wait_for_line(run, "store to break", 120)
        store = os.path.join(client.data_folder(), "bck")
        os.rename(store, store + ".away")
        open(store, "w").close()
        open(broken, "w").close()
        out += wait_for_line(run, "un fichier local n'a pas pu \u00eatre \u00e9crit", 120)
        os.remove(store)
        os.rename(store + ".away", store)
        open(mended, "w").close()
        rest, err = finish(run, 300)
        out += rest
        assert run.returncode == 0, (run.returncode, out, err[-5000:])

        def said(words, after, before):
            # The page's message comes once the page has loaded, between the post and the next step.
            at = out.find(words)
            assert 0 <= out.find(after) < at < out.find(before), (words, after, before, out)

        said("message: Un nombre est attendu.", "value = 'abc'", "value = '3'")
        said("message: Le fichier d\u00e9passe la taille maximale de 200 Ko.", "'big.bin'", "'pet.bin'")
        said("un fichier local n'a pas pu \u00eatre \u00e9crit", "store-broken\n", "wait-hidden")
        assert "synchronised" in out, out

        holdings = control(server, {"holdings": True})["holdings"]
        status = holdings["statuses"]["7-12"]["3-1"]
        assert sorted(map(tuple, status["answers"])) == [(1, 101), (2, 201), (3, 301), (4, 401), (5, 502)], status
        assert (301, "\x073") in map(tuple, status["open"]), status
        assert held_file(holdings, 1, photo), holdings["uploads"]
        shutil.rmtree(store + ".away", ignore_errors=True)
    print("client page messages test passed")


if __name__ == "__main__":
    main()
