/*
 * Runs the synchronisation against a fake server that writes down each request, and checks both
 * the requests made and the files left on disk. The connection window gets a headless view and the
 * fake operations, so list and bundle requests pass through the same window actions as in the
 * client. The three passes share one temporary folder and depend on their order: the first fills
 * it, the second finds it in line, and the third fails without emptying it.
 */
#include "Client/windows/WebResourceSync.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Client/windows/ConnectionForm.h"
#include "Commun/BytesAndFiles.h"
#include "tests/support/FakeConnectionOperations.h"
#include "tests/support/ScriptedMessages.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

// The server lists one bundle per kind, "b<kind>" with the hash "h<kind>"; each bundle holds its
// "hash.txt" and one file in a sub-folder.
class TBundleOperations : public test::TFakeOperations {
public:
    std::unique_ptr<TStringList> ResourceHashList(int kind) override {
        Run();
        // Noted only after Run() has returned, so a request that throws there leaves no entry in
        // the list.
        asked.push_back("list " + std::to_string(kind));
        return std::make_unique<TStringList>(TStringList{"b" + std::to_string(kind), "h" + std::to_string(kind)});
    }
    std::unique_ptr<TFileCollec> DownloadResources(int kind, const std::string& bundle) override {
        Run();
        asked.push_back("get " + std::to_string(kind) + " " + bundle);
        auto files = std::make_unique<TFileCollec>();
        // The second path has a Windows separator, while the test looks for "css/a.css" on disk,
        // so it also covers the conversion of the separator.
        for (const auto& [path, text] : {std::pair<std::string, std::string>{"hash.txt", "h" + std::to_string(kind)},
                                        {"css\\a.css", "a{}"}}) {
            auto* file = new TByteArrayObject();
            file->Bytes = CompressBytes(TBytes(text.begin(), text.end()));
            files->Add(path, file);
        }
        return files;
    }
    std::vector<std::string> asked;
};

TEST(WebResourceSync, EachKindIsBroughtInLineThroughTheConnectionWindow) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path temp = fs::temp_directory_path() / ("oxbrow_webres_" + std::to_string(::getpid()));
    fs::remove_all(temp);
    fs::create_directories(temp);
    test::TScriptedMessages messages;
    THeadlessConnectionView view;
    TConnectionForm connection(view);
    TBundleOperations operations;
    connection.SetManager(&operations, false);

    SyncClientWebResources(connection, temp.string() + "/");
    EXPECT_EQ(operations.asked, (std::vector<std::string>{"list 1", "get 1 b1", "list 2", "get 2 b2", "list 3",
                                                          "get 3 b3"}));
    for (const char* file : {"fonts/b1/hash.txt", "StarsQuestions/b2/css/a.css", "select2/b3/css/a.css"})
        EXPECT_TRUE(fs::exists(temp / file)) << file;

    // In line: only the lists are asked. A failed action ends the synchronisation.
    operations.asked.clear();
    SyncClientWebResources(connection, temp.string() + "/");
    EXPECT_EQ(operations.asked, (std::vector<std::string>{"list 1", "list 2", "list 3"}));
    // From here a request throws inside the window's action, and the caller must see
    // TCFDisconnected instead of the original exception.
    operations.body = [] { throw Exception("server gone"); };
    EXPECT_THROW(SyncClientWebResources(connection, temp.string() + "/"), TCFDisconnected);
    EXPECT_TRUE(fs::exists(temp / "select2/b3/hash.txt"));
    fs::remove_all(temp);
}

} // namespace
} // namespace oxbrow
