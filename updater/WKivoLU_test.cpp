/*
 * Exercises the updater's argument checks as plain functions, then drives the form through
 * FormCreate and FormActivate as its window would, with BtnOKClick added where a restart matters.
 * File swaps happen on real files in a scratch folder, while the client's instance, process
 * starts, the clock and the window are fakes that record what they were asked. Outcomes are read
 * from four places: the files left on disk, the log, the recorded sleeps and the texts shown. The
 * order of the sleeps shows which path a run took: 1000 follows a copy, 2000 follows a failed
 * clean-up round or ends a try. Fakes and log outlive a form, so a test that runs several forms
 * clears the records it compares.
 */
#include "updater/WKivoLU.h"

#include <filesystem>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include "updater/LanguageChoice.h"
#include "updater/UpdaterLog.h"
#include "updater/UpdaterTestSupport.h"

namespace oxbrow {

namespace fs = std::filesystem;
using test::ReadFileText;
using test::WriteFileText;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Serves both as the semaphore name the updater waits on and as the name of the client's data
// folder in the language test.
const std::string Sem = "KivoscopeMobileSem_-home_ann_oxbrow";

// Gives each test its own program folder, which may be written to, and a data folder for the
// downloads, which lies outside it. The failure maps of the fakes count down: 3 means the first
// three calls on that path fail, and -1 means they go on failing.
class LiveUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Prog);
        fs::create_directories(Data);
    }

    // Builds a form and takes it to the end of its work, with the program folder as current folder
    // unless another is given. The form is kept in Form, so a second call destroys the first one
    // and a reference returned earlier must not be used after it.
    TZorvLUForm& Run(const std::vector<std::string>& arguments, const std::string& currentFolder = {}) {
        Form = std::make_unique<TZorvLUForm>(arguments, Prog.string(),
                                             currentFolder.empty() ? Prog.string() : currentFolder,
                                             TZorvLUPorts{Files, Instance, Processes, Clock, View, Log});
        Form->FormCreate();
        Form->FormActivate();
        return *Form;
    }

    std::string P(const std::string& name) const { return (Prog / name).string(); }
    std::string D(const std::string& name) const { return (Data / name).string(); }

    // The messages of the log, without the date and source columns.
    std::vector<std::string> LogMessages() const {
        // Reads the file rather than the log object, so a message counts only once it has reached
        // the disk. The date in the file name has to agree with the fake clock.
        std::vector<std::string> messages;
        std::string text = ReadFileText(Scratch.Path() / "log" / "ZorvLU_20240307.log");
        size_t start = 0;
        // Takes only lines closed by a newline. The cut at 29 is the fixed prefix: 12 characters
        // for "07 09:05:02 ", then "ZorvLU" padded to 17. A shorter line would make substr throw
        // and fail the test.
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            messages.push_back(text.substr(start, end - start).substr(29));
        return messages;
    }
    // Compares the whole message, not a part of it, so "Failed" is not found in a longer line that
    // merely contains it.
    bool LogHas(const std::string& message) const {
        auto lines = LogMessages();
        return std::find(lines.begin(), lines.end(), message) != lines.end();
    }

    // Members are built in this order and destroyed in reverse. Scratch must come first because
    // the paths and the log are made from it, Clock must precede Log, and Form stands last so that
    // it goes before the ports it refers to.
    test::TScratchFolder Scratch;
    fs::path Prog = Scratch.Path() / "prog";
    fs::path Data = Scratch.Path() / "data";
    test::TFakeFiles Files;
    test::TFakeInstance Instance;
    test::TFakeProcesses Processes;
    test::TFakeClock Clock;
    test::TFakeView View;
    TUpdaterLog Log{(Scratch.Path() / "log").string(), Clock};
    std::unique_ptr<TZorvLUForm> Form;
};

// Writes a real archive with libzip, replacing one already there. The ASSERT macros leave only
// this helper, so after a failure the calling test still runs on, marked as failed.
void MakeZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(nullptr, archive);
    for (const auto& [name, content] : entries) {
        // The last argument 0 leaves the buffer with the caller: libzip does not copy it and reads
        // it at zip_close. The entries must therefore stay alive and unchanged until then, which
        // the reference parameter ensures.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        ASSERT_NE(nullptr, source);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    // The archive is written only here; before this call the file holds none of the entries.
    ASSERT_EQ(0, zip_close(archive));
}

} // namespace

// Covers the count of arguments, the rule that "rien" comes in both halves of a pair or in
// neither, and the restart flag, where any value but "0" means no wait. File names are only parsed
// here, so the paths need not exist.
TEST(LiveUpdateArgs, ParsesPairsAndRefusesBadCommandLines) {
    struct Case {
        std::vector<std::string> args;
        std::string error; // empty: accepted
        // Read for accepted lines only; in the refused cases the three values are fillers.
        bool pair1Absent, pair2Absent, wait;
    };
    const Case cases[] = {
        {{Sem, "/p/oxbrow", "/d/1.tmp", "/p/oxbrow.FRA", "/d/2.tmp", "0"}, "", false, false, true},
        {{Sem, "rien", "rien", "/p/oxbrow.FRA", "/d/2.tmp", "0"}, "", true, false, true},
        {{Sem, "/p/oxbrow", "/d/1.tmp", "rien", "rien", "1"}, "", false, true, false},
        {{Sem, "rien", "rien", "rien", "rien", "0"}, "", true, true, true},
        {{Sem, "ssleay32.dll", "ssleay32.dll.temp", "rien", "rien", "0"}, "", false, true, true},
        {{Sem, "/p/oxbrow", "/d/1.tmp", "rien", "rien", "yes"}, "", false, true, false},
        // "rien" compares exactly.
        {{Sem, "/p/oxbrow", "/d/1.tmp", "/p/oxbrow.FRA", "Rien", "0"}, "", false, false, true},
        {{Sem, "/p/oxbrow", "/d/1.tmp", "rien", "rien"},
         "Wrong number of arguments : 5",
         false,
         false,
         false},
        {{Sem, "/p/oxbrow", "/d/1.tmp", "rien", "rien", "0", "x"},
         "Wrong number of arguments : 7",
         false,
         false,
         false},
        {{}, "Wrong number of arguments : 0", false, false, false},
        {{Sem, "rien", "/d/1.tmp", "rien", "rien", "0"},
         "Incomplete file pair : rien /d/1.tmp",
         false,
         false,
         false},
        {{Sem, "/p/oxbrow", "rien", "rien", "rien", "0"},
         "Incomplete file pair : /p/oxbrow rien",
         false,
         false,
         false},
        {{Sem, "rien", "rien", "/p/oxbrow.FRA", "rien", "0"},
         "Incomplete file pair : /p/oxbrow.FRA rien",
         false,
         false,
         false},
        {{Sem, "rien", "rien", "rien", "/d/2.tmp", "0"},
         "Incomplete file pair : rien /d/2.tmp",
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        if (!c.error.empty()) {
            // Caught by hand instead of with EXPECT_THROW because the message is compared too. It
            // ends up in the log, where it is the only explanation of a refused run. An exception
            // of another type escapes and fails the test.
            try {
                ParseLiveUpdateArgs(c.args);
                ADD_FAILURE() << "accepted";
            } catch (const ELiveUpdateArgs& error) {
                EXPECT_EQ(c.error, error.what());
            }
            continue;
        }
        TLiveUpdateArgs args = ParseLiveUpdateArgs(c.args);
        EXPECT_EQ(Sem, args.SemaphoreName);
        // Pair1Absent looks at the download and Pair2Absent at the target. Both answers hold for
        // the whole pair only because parsing has already refused a half-absent one.
        EXPECT_EQ(c.pair1Absent, args.Pair1Absent());
        EXPECT_EQ(c.pair2Absent, args.Pair2Absent());
        EXPECT_EQ(c.wait, args.WaitAndRestart());
    }
}

// The folder is judged by where a path really leads, not by its spelling: a link to the program
// folder and "sub/.." are accepted, while "prog/../oxbrow" is refused although it begins with the
// program folder's path.
TEST(LiveUpdateArgs, TargetsMustBeFilesOfTheProgramFolder) {
    test::TScratchFolder scratch;
    fs::path prog = scratch.Path() / "prog", elsewhere = scratch.Path() / "other";
    // The subfolder has to exist for two cases: it is stepped through in "/sub/../oxbrow" and is
    // itself named as a target in "/sub", which must fail for being a folder.
    fs::create_directories(prog / "sub");
    fs::create_directories(elsewhere);
    fs::create_symlink(prog, scratch.Path() / "link");
    const std::string p = prog.string(), o = elsewhere.string();
    struct Case {
        std::string target1, target2, current;
        bool accepted;
    };
    const Case cases[] = {
        {p + "/oxbrow", p + "/oxbrow.FRA", o, true},
        {"ssleay32.dll", "libeay32.dll", p, true}, // relative to the current folder
        {(scratch.Path() / "link" / "oxbrow").string(), "rien", o, true},
        {p + "/sub/../oxbrow", "rien", o, true},
        {"rien", "rien", o, true},
        {"ssleay32.dll", "rien", o, false}, // the current folder is not the program folder
        {p + "/../oxbrow", "rien", o, false},
        {p + "/sub/oxbrow", "rien", o, false},
        {"/etc/passwd", "rien", p, false},
        {"rien", o + "/oxbrow.FRA", p, false},
        {p + "/sub", "rien", o, false}, // a folder
        {p + "/.", "rien", o, false},
        {p + "/", "rien", o, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target1 + " | " + c.target2 + " | " + c.current);
        // Filled in directly, without the parser, so the pair rule has to be kept by hand. The
        // download must be "rien" whenever the target is, since the first pair counts as absent by
        // its download.
        TLiveUpdateArgs args{Sem,
                             c.target1,
                             c.target1 == "rien" ? "rien" : "/d/1.tmp",
                             c.target2,
                             c.target2 == "rien" ? "rien" : "/d/2.tmp",
                             "0"};
        if (c.accepted)
            EXPECT_NO_THROW(CheckLiveUpdateTargets(args, p, c.current));
        else
            EXPECT_THROW(CheckLiveUpdateTargets(args, p, c.current), ELiveUpdateArgs);
    }
}

// The window speaks the language the client stored in its own data folder, named after the
// client's instance (the first argument) under the per-user folder.
TEST_F(LiveUpdateTest, WindowSpeaksTheClientsInterfaceLanguage) {
    const fs::path zorvex = Scratch.Path() / "zorvex";
    fs::create_directories(zorvex / Sem);
    fs::create_directories(zorvex / "other");
    WriteLanguageChoice((zorvex / Sem).string() + "/", "FRA");
    // French is stored here as well so that the case "../zorvex/other" means something: joined to
    // the per-user folder, that name would reach this choice. English in the result shows that the
    // name was refused and not merely that nothing was found.
    WriteLanguageChoice((zorvex / "other").string() + "/", "FRA");
    const struct {
        std::string Instance;
        std::string Folder;
        const TUpdaterTexts* Expected;
    } cases[] = {
        {Sem, zorvex.string(), &FrenchUpdaterTexts},
        {"KivoscopeMobileSem_-elsewhere", zorvex.string(), &EnglishUpdaterTexts}, // nothing stored
        {"../zorvex/other", zorvex.string(), &EnglishUpdaterTexts},              // no instance name
        {Sem, "", &EnglishUpdaterTexts},                                        // no per-user folder
    };
    for (const auto& c : cases) {
        // The view is shared by the cases, and the ElementsAre below expects the texts of a single
        // run.
        View.Infos.clear();
        // Built without Run because the language has to be chosen between construction and
        // FormCreate, which is the call that sets the texts.
        TZorvLUForm form({c.Instance, "rien", "rien", "rien", "rien", "1"}, Prog.string(), Prog.string(),
                         TZorvLUPorts{Files, Instance, Processes, Clock, View, Log});
        form.ChooseLanguage(c.Folder);
        form.FormCreate();
        form.FormActivate();
        // Turning one side into a string makes this compare characters; two bare pointers would
        // compare addresses.
        EXPECT_EQ(form.Texts().Caption, std::u16string(c.Expected->Caption)) << c.Instance;
        EXPECT_THAT(View.Infos, ElementsAre(c.Expected->Updating, c.Expected->Success)) << c.Instance;
    }
}

// With nothing to replace both pairs count as done from the start, so the loop is entered but
// makes no try and never sleeps, even though the flag "0" asks to wait for the client.
TEST_F(LiveUpdateTest, NoPairsSucceedsWithoutATryAndLogsEachStep) {
    TZorvLUForm& form = Run({Sem, "rien", "rien", "rien", "rien", "0"});
    EXPECT_TRUE(form.Succeeded());
    EXPECT_EQ(0, form.ExitCode());
    EXPECT_EQ(0, form.Tries());
    EXPECT_TRUE(Clock.Sleeps.empty());
    EXPECT_THAT(View.Infos, ElementsAre(EnglishUpdaterTexts.Updating, EnglishUpdaterTexts.Success));
    EXPECT_TRUE(View.OKEnabled);
    // The one place where whole lines are compared, which fixes the column layout that LogMessages
    // relies on when it cuts off the prefix.
    EXPECT_EQ("07 09:05:02 ZorvLU           Begin Live Update\n"
              "07 09:05:02 ZorvLU           SemaphoreName : " +
                  Sem +
                  "\n"
                  "07 09:05:02 ZorvLU           FileAppToReplace : rien\n"
                  "07 09:05:02 ZorvLU           DownloadedFile : rien\n"
                  "07 09:05:02 ZorvLU           SecondaryFileToReplace : rien\n"
                  "07 09:05:02 ZorvLU           mDownloadedSecondaryFile : rien\n"
                  "07 09:05:02 ZorvLU           Begin Main Loop\n"
                  "07 09:05:02 ZorvLU           Success\n"
                  "07 09:05:02 ZorvLU           Done !\n",
              ReadFileText(Scratch.Path() / "log" / "ZorvLU_20240307.log"));
    // Activation works once.
    form.FormActivate();
    // Nine is the number of lines compared above, so the second activation added none.
    EXPECT_EQ(9u, LogMessages().size());
}

// Each try handles one pair, so two pairs need two tries even when nothing fails.
TEST_F(LiveUpdateTest, SwapsProgramAndLibraryOnePairPerTry) {
    WriteFileText(P("oxbrow"), "old program");
    fs::permissions(P("oxbrow"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    WriteFileText(P("oxbrow.FRA"), "old library");
    WriteFileText(D("090502.tmp"), "new program");
    WriteFileText(D("090503.tmp"), "new library");
    // A backup from an earlier run would be in the way of the new one. It is deleted before the
    // main loop, as the first log line checked below shows.
    WriteFileText(P("oxbrow.bck"), "left from an earlier run");

    TZorvLUForm& form = Run({Sem, P("oxbrow"), D("090502.tmp"), P("oxbrow.FRA"), D("090503.tmp"), "0"});

    EXPECT_TRUE(form.Succeeded());
    EXPECT_EQ(2, form.Tries());
    EXPECT_EQ("new program", ReadFileText(P("oxbrow")));
    EXPECT_EQ("new library", ReadFileText(P("oxbrow.FRA")));
    // Each new file is on the disk before the old one goes.
    EXPECT_THAT(Files.Flushed, ElementsAre(P("oxbrow") + ": new program (backup kept)",
                                           P("oxbrow.FRA") + ": new library (backup kept)"));
    for (const std::string& gone : {P("oxbrow.bck"), P("oxbrow.FRA.bck"), D("090502.tmp"), D("090503.tmp")})
        EXPECT_FALSE(fs::exists(gone)) << gone;
    // The new program keeps the mode of the one it replaces.
    EXPECT_EQ(fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
              fs::status(P("oxbrow")).permissions());
    // Per try: 1000 after the copy, then the 2000 that ends the try, also when its swap worked and
    // also after the last one.
    EXPECT_THAT(Clock.Sleeps, ElementsAre(1000, 2000, 1000, 2000));
    // The instance is asked once per try, not once per run.
    EXPECT_THAT(Instance.Names, ElementsAre(Sem, Sem));
    auto log = LogMessages();
    // Skips the six opening lines: the begin line, the semaphore name and the four file names. The
    // "Could not rename" line goes with the wait that ends a try, so it stands here after swaps
    // that worked.
    EXPECT_THAT(std::vector<std::string>(log.begin() + 6, log.end()),
                ElementsAre("Deleting : " + P("oxbrow.bck"), "Begin Main Loop", "Main Loop - Try 1",
                            "Could not rename, sleeping...", "Main Loop - Try 2",
                            "Could not rename, sleeping...", "Success", "Done !"));
}

TEST_F(LiveUpdateTest, FileInUseIsRetriedEvery2000msUntilItIsFree) {
    WriteFileText(P("oxbrow"), "old program");
    WriteFileText(D("090502.tmp"), "new program");
    // Three refused renames mean tries 1 to 3 sleep 2000 each without a copy. Try 4 swaps and adds
    // 1000 and 2000, which gives the five sleeps expected below.
    Files.RenameFailures[P("oxbrow")] = 3;

    TZorvLUForm& form = Run({Sem, P("oxbrow"), D("090502.tmp"), "rien", "rien", "0"});

    EXPECT_TRUE(form.Succeeded());
    EXPECT_EQ(4, form.Tries());
    EXPECT_EQ("new program", ReadFileText(P("oxbrow")));
    EXPECT_THAT(Clock.Sleeps, ElementsAre(2000, 2000, 2000, 1000, 2000));
    EXPECT_TRUE(LogHas("Main Loop - Try 4"));
}

TEST_F(LiveUpdateTest, FileInUseForEverFailsAfterTenTriesAndLeavesTheFilesAsTheyWere) {
    WriteFileText(P("oxbrow"), "old program");
    WriteFileText(P("oxbrow.FRA"), "old library");
    WriteFileText(D("090502.tmp"), "new program");
    WriteFileText(D("090503.tmp"), "new library");
    Files.RenameFailures[P("oxbrow")] = -1;

    TZorvLUForm& form = Run({Sem, P("oxbrow"), D("090502.tmp"), P("oxbrow.FRA"), D("090503.tmp"), "0"});

    EXPECT_FALSE(form.Succeeded());
    EXPECT_EQ(10, form.Tries());
    // Ten waits of 2000 and no 1000 among them: no try got as far as a copy.
    EXPECT_EQ(std::vector<int>(10, 2000), Clock.Sleeps);
    EXPECT_EQ("old program", ReadFileText(P("oxbrow")));
    EXPECT_EQ("old library", ReadFileText(P("oxbrow.FRA"))); // one pair per try: never reached
    EXPECT_TRUE(fs::exists(D("090502.tmp")));
    // A search limited to position 0 tests the beginning only, because the failure text is
    // followed by the log file's name.
    EXPECT_EQ(View.Infos.back().rfind(EnglishUpdaterTexts.Failed, 0), 0u);
    EXPECT_EQ(1, form.ExitCode());
    EXPECT_TRUE(View.OKEnabled);
    auto log = LogMessages();
    EXPECT_THAT(std::vector<std::string>(log.end() - 4, log.end()),
                ElementsAre("Main Loop - Try 10", "Could not rename, sleeping...", "Failed", "Done !"));
}

TEST_F(LiveUpdateTest, WaitsForTheClientOnlyWhenAskedTo) {
    WriteFileText(P("oxbrow"), "old program");
    WriteFileText(D("090502.tmp"), "new program");
    // The client never ends in this test. The value stays in force for the second run, which
    // succeeds only because the flag "1" keeps it from asking.
    Instance.RunningChecks = -1;
    EXPECT_FALSE(Run({Sem, P("oxbrow"), D("090502.tmp"), "rien", "rien", "0"}).Succeeded());
    EXPECT_EQ(10u, Instance.Names.size());
    EXPECT_EQ("old program", ReadFileText(P("oxbrow")));

    // The first run left its ten checks and its sleeps in the fakes. Its download is still there
    // too, since a pair that was not swapped keeps it, so the second run can use it.
    Instance.Names.clear();
    Clock.Sleeps.clear();
    EXPECT_TRUE(Run({Sem, P("oxbrow"), D("090502.tmp"), "rien", "rien", "1"}).Succeeded());
    EXPECT_TRUE(Instance.Names.empty());
    EXPECT_EQ("new program", ReadFileText(P("oxbrow")));
}

TEST_F(LiveUpdateTest, FailedCopyKeepsBackupAndDownloadForTheNextTry) {
    WriteFileText(P("oxbrow"), "old program");
    fs::permissions(P("oxbrow"), fs::perms::owner_all);
    WriteFileText(D("090502.tmp"), "new program");
    // The first try has already renamed the old program to its backup when the copy fails, so
    // between the two tries there is no program file under the target's name.
    Files.CopyFailures[D("090502.tmp")] = 1;

    TZorvLUForm& form = Run({Sem, P("oxbrow"), D("090502.tmp"), "rien", "rien", "0"});

    EXPECT_TRUE(form.Succeeded());
    EXPECT_EQ(2, form.Tries());
    EXPECT_EQ("new program", ReadFileText(P("oxbrow")));
    // The mode has to survive as well, although the second try finds no old program in place to
    // take it from.
    EXPECT_EQ(fs::perms::owner_all, fs::status(P("oxbrow")).permissions());
    EXPECT_FALSE(fs::exists(D("090502.tmp")));
    // The second try found the target absent; its backup waits for the next run's clean-up.
    EXPECT_EQ("old program", ReadFileText(P("oxbrow.bck")));
}

TEST_F(LiveUpdateTest, CopyFailingEveryTryPutsTheBackupBack) {
    WriteFileText(P("oxbrow"), "old program");
    WriteFileText(D("090502.tmp"), "new program");
    // Retrying cannot help here, so after the last try the backup is renamed back. Otherwise the
    // client would be left without a program file.
    Files.CopyFailures[D("090502.tmp")] = -1;

    TZorvLUForm& form = Run({Sem, P("oxbrow"), D("090502.tmp"), "rien", "rien", "0"});

    EXPECT_FALSE(form.Succeeded());
    EXPECT_EQ("old program", ReadFileText(P("oxbrow")));
    EXPECT_FALSE(fs::exists(P("oxbrow.bck")));
    EXPECT_EQ("new program", ReadFileText(D("090502.tmp")));
    EXPECT_TRUE(LogHas("Restoring : " + P("oxbrow.bck")));
}

TEST_F(LiveUpdateTest, CleanUpDeletionsThatFailAreLoggedAndRetried) {
    WriteFileText(P("oxbrow"), "old program");
    WriteFileText(D("090502.tmp"), "new program");
    // No backup exists at the start, so both refusals fall on the clean-up after the swap.
    // Expected sleeps: 1000 after the copy, 2000 for each of the two failed rounds, and 2000 to
    // end the try.
    Files.RemoveFailures[P("oxbrow.bck")] = 2;

    TZorvLUForm& form = Run({Sem, P("oxbrow"), D("090502.tmp"), "rien", "rien", "0"});

    EXPECT_TRUE(form.Succeeded());
    EXPECT_FALSE(fs::exists(P("oxbrow.bck")));
    EXPECT_THAT(Clock.Sleeps, ElementsAre(1000, 2000, 2000, 2000));
    EXPECT_TRUE(LogHas("EInOutError catched"));
}

// Once the target holds the new program, a leftover download is no reason to fail the run or to
// swap again; the clean-up therefore has its own limit of ten rounds inside the one try.
TEST_F(LiveUpdateTest, CleanUpGivesUpAfterTenRoundsAndStillCountsThePairDone) {
    WriteFileText(P("oxbrow"), "old program");
    WriteFileText(D("090502.tmp"), "new program");
    Files.RemoveFailures[D("090502.tmp")] = -1;

    TZorvLUForm& form = Run({Sem, P("oxbrow"), D("090502.tmp"), "rien", "rien", "0"});

    EXPECT_TRUE(form.Succeeded());
    EXPECT_TRUE(fs::exists(D("090502.tmp")));
    std::vector<int> expected{1000};
    expected.insert(expected.end(), 10, 2000); // ten clean-up rounds
    expected.push_back(2000);                  // the try's own wait
    EXPECT_EQ(expected, Clock.Sleeps);
}

TEST_F(LiveUpdateTest, ZipDownloadIsCopiedThenUnpackedIntoTheProgramFolder) {
    WriteFileText(P("oxbrow.FRA"), "old library");
    // One entry beside the target, one explicit folder entry and one file below it, so that
    // unpacking has to create the folder as well as the files.
    MakeZip(D("090502.zip"), {{"oxbrow.DEU", "german"}, {"help/", ""}, {"help/guide.chm", "guide"}});

    TZorvLUForm& form = Run({Sem, "rien", "rien", P("oxbrow.FRA"), D("090502.zip"), "1"});

    EXPECT_TRUE(form.Succeeded());
    EXPECT_EQ("german", ReadFileText(P("oxbrow.DEU")));
    EXPECT_EQ("guide", ReadFileText(P("help/guide.chm")));
    EXPECT_EQ(ReadFileText(P("oxbrow.FRA")).substr(0, 2), "PK"); // the archive itself took the target's name
    EXPECT_FALSE(fs::exists(D("090502.zip")));
}

// A refused archive fails its pair at once: nothing is swapped or unpacked, the old file stays,
// and the run fails with the log file named in the window.
TEST_F(LiveUpdateTest, RefusedZipFailsItsPairAndKeepsTheOldFile) {
    WriteFileText(P("oxbrow.FRA"), "old library");
    // The harmless entry comes first on purpose. Its absence afterwards shows that all names are
    // checked before unpacking begins, not each one as its turn comes.
    MakeZip(D("090502.zip"), {{"ok.txt", "fine"}, {"../escaped.txt", "evil"}});

    TZorvLUForm& form = Run({Sem, "rien", "rien", P("oxbrow.FRA"), D("090502.zip"), "1"});

    EXPECT_FALSE(form.Succeeded());
    EXPECT_EQ(1, form.ExitCode());
    // A refusal is final for the pair. Further tries would meet the same archive, so the loop ends
    // after one instead of going on to ten.
    EXPECT_EQ(1, form.Tries());
    EXPECT_EQ("old library", ReadFileText(P("oxbrow.FRA")));
    EXPECT_FALSE(fs::exists(P("oxbrow.FRA.bck")));
    EXPECT_FALSE(fs::exists(Scratch.Path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(P("ok.txt")));
    EXPECT_TRUE(LogHas("EZipError catched"));
    EXPECT_TRUE(LogHas("Unsafe zip entry refused : ../escaped.txt"));
    EXPECT_TRUE(LogHas("Failed"));
    EXPECT_FALSE(LogHas("Success"));
    const std::u16string logFile = u"/log/ZorvLU_20240307.log";
    const std::u16string& info = View.Infos.back();
    // The text is checked from both ends, here its beginning and below its ending, because the
    // scratch folder's path in the middle differs from run to run.
    EXPECT_EQ(info.rfind(std::u16string(EnglishUpdaterTexts.Failed) + u"\n" + EnglishUpdaterTexts.LogFileLabel, 0), 0u);
    EXPECT_EQ(info.substr(info.size() - logFile.size()), logFile);

    // A pair beside it is still swapped.
    WriteFileText(P("oxbrow"), "old program");
    WriteFileText(D("090502.tmp"), "new program");
    // The refused archive is still in the data folder and is used again. From here on the earlier
    // reference form is dead, since Run has replaced the object.
    TZorvLUForm& both = Run({Sem, P("oxbrow"), D("090502.tmp"), P("oxbrow.FRA"), D("090502.zip"), "1"});
    EXPECT_FALSE(both.Succeeded());
    EXPECT_EQ("new program", ReadFileText(P("oxbrow")));
    EXPECT_EQ("old library", ReadFileText(P("oxbrow.FRA")));
    // One try swaps the program and one meets the refusal. The refused pair neither stops the
    // other nor uses up the remaining tries.
    EXPECT_EQ(2, both.Tries());
}

// An archive that cannot be unpacked after the swap puts the old file back for the next try.
TEST_F(LiveUpdateTest, ZipThatCannotBeUnpackedPutsTheOldFileBack) {
    WriteFileText(P("oxbrow.FRA"), "old library");
    MakeZip(D("090502.zip"), {{"sub/oxbrow.DEU", "german"}});
    // The entry name stays inside the program folder, so the check before the swap passes. The
    // failure comes only when the folder "sub" cannot be made, after the old library has been
    // moved aside.
    WriteFileText(P("sub"), "a file where the archive wants a folder");

    TZorvLUForm& form = Run({Sem, "rien", "rien", P("oxbrow.FRA"), D("090502.zip"), "1"});

    EXPECT_FALSE(form.Succeeded());
    // Unlike a refused archive, a failed unpacking may be temporary, for instance a file in the
    // way, so all ten tries are spent.
    EXPECT_EQ(MaxReplaceTries, form.Tries());
    EXPECT_EQ("old library", ReadFileText(P("oxbrow.FRA")));
    EXPECT_FALSE(fs::exists(P("oxbrow.FRA.bck")));
    EXPECT_TRUE(fs::exists(D("090502.zip")));
    EXPECT_TRUE(LogHas("Cannot create folder : " + P("sub")));
}

TEST_F(LiveUpdateTest, RefusedCommandLineTouchesNothingAndFails) {
    WriteFileText(Data / "victim", "keep");
    WriteFileText(D("090502.tmp"), "new");
    // The target is an existing file in the data folder, next to the program folder. The check
    // comes before the loop, hence no try and no file touched.
    TZorvLUForm& form = Run({Sem, (Data / "victim").string(), D("090502.tmp"), "rien", "rien", "0"});
    EXPECT_FALSE(form.Succeeded());
    EXPECT_EQ(0, form.Tries());
    EXPECT_EQ("keep", ReadFileText(Data / "victim"));
    EXPECT_TRUE(LogHas("Target outside the program folder : " + (Data / "victim").string()));
    EXPECT_EQ(View.Infos.back().rfind(EnglishUpdaterTexts.Failed, 0), 0u);
    EXPECT_EQ(1, form.ExitCode());
    EXPECT_TRUE(View.OKEnabled);
    // The flag is "0", yet OK starts nothing: arguments that were refused must not decide which
    // program is run either.
    form.BtnOKClick();
    EXPECT_TRUE(Processes.Started.empty());
}

// The program to start is the first pair's target or, when only the library is replaced, the
// library's name without its extension: "oxbrow.FRA" gives "oxbrow". The flag "1" and the DLL
// names give nothing.
TEST_F(LiveUpdateTest, RestartsTheClientOnlyOnConfirmationAndWhenItClosedForTheUpdate) {
    struct Case {
        std::vector<std::string> args;
        std::string started; // empty: nothing
    };
    WriteFileText(P("ssleay32.dll"), "old");
    WriteFileText(P("libeay32.dll"), "old");
    const Case cases[] = {
        {{Sem, P("oxbrow"), D("1.tmp"), P("oxbrow.FRA"), D("2.tmp"), "0"}, P("oxbrow")},
        {{Sem, "rien", "rien", P("oxbrow.FRA"), D("2.tmp"), "0"}, P("oxbrow")}, // from the library's name
        {{Sem, P("oxbrow"), D("1.tmp"), "rien", "rien", "1"}, ""},
        {{Sem, "rien", "rien", P("oxbrow.FRA"), D("2.tmp"), "1"}, ""},
        {{Sem, "rien", "rien", "rien", "rien", "0"}, ""},
        // The OpenSSL refresh names no program to start.
        {{Sem, "ssleay32.dll", "ssleay32.dll.temp", "libeay32.dll", "libeay32.dll.temp", "0"}, ""},
        {{Sem, "rien", "rien", "libeay32.dll", "libeay32.dll.temp", "0"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // A successful run deletes its downloads, so they are written anew for each case. The
        // ".temp" files go into the program folder because the DLL cases use relative names and
        // Run makes that folder the current one.
        for (const char* name : {"1.tmp", "2.tmp"})
            WriteFileText(D(name), "new");
        for (const char* name : {"ssleay32.dll.temp", "libeay32.dll.temp"})
            WriteFileText(P(name), "new");
        // Starts recorded for the previous case would otherwise count against this one.
        Processes.Started.clear();
        TZorvLUForm& form = Run(c.args);
        EXPECT_TRUE(form.Succeeded());
        EXPECT_TRUE(Processes.Started.empty()); // not before OK
        form.BtnOKClick();
        if (c.started.empty())
            EXPECT_TRUE(Processes.Started.empty());
        else
            EXPECT_THAT(Processes.Started, ElementsAre(c.started));
    }
}

} // namespace oxbrow
