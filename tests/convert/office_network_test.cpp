// No document reaches the network: web pages under the name of a Word or
// PowerPoint file, linked pictures, INCLUDEPICTURE and INCLUDETEXT fields,
// remote templates, linked OLE objects and linked sections, each pointing at
// a listener of the test's own. The helper runs without network where the
// system allows it, and LibreOffice's profile fetches nothing where it does
// not: both defences are shown on their own.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "convert/libreoffice_converter.h"
#include "local_listener.h"
#include "office_test_support.h"
#include "platform/utf.h"
#include "remote_documents.h"

namespace quillet::test {
namespace {

class OfficeNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir((dir / "tmp").c_str(), 0700);
        ::mkdir((dir / "in").c_str(), 0700);
        ::mkdir((dir / "job").c_str(), 0700);
    }
    void TearDown() override {
        EXPECT_TRUE(ChildProcesses().empty());
        EXPECT_TRUE(FolderEntries(dir / "tmp").empty());
    }

    // Converts every remote document; none may connect to the listener.
    void ConvertAllWithoutAConnection(HelperNetwork network) {
        LocalListener listener;
        LibreOfficeConverter converter(dir / "job", OfficeHelperOptions{network});
        int i = 0;
        for (const RemoteDocument& doc : RemoteDocuments(listener.Base())) {
            SCOPED_TRACE(doc.name);
            std::string input = dir / ("in/" + doc.name);
            WriteBytes(input, doc.bytes);
            std::string output = dir / ("job/" + std::to_string(++i) + ".pdf");
            ConvertResult result = converter.Convert(doc.presentation ? OfficeKind::PowerPoint : OfficeKind::Word,
                                                     FromUtf8(input), FromUtf8(output));
            // What loads as the wrong kind of document fails; the rest converts.
            if (result.ok) {
                EXPECT_NE(PdfText(output).find("remote parts"), std::string::npos) << PdfText(output);
            }
            for (const std::string& request : listener.Arrived()) ADD_FAILURE() << "a connection arrived: " << request;
        }
    }

    TempDir dir;
    ScopedEnv tmpdir{"TMPDIR", dir / "tmp"};
    ScopedEnv timeout{"QUILLET_OFFICE_TIMEOUT", std::nullopt};
    ScopedEnv programDir{"QUILLET_OFFICE_PROGRAM_DIR", std::nullopt};
};

// Whether this system gives an unprivileged process a network namespace.
bool NetworkNamespacesAllowed() {
    pid_t child = ::fork();
    if (child == 0) _exit(::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string NetworkNamespaceOf(pid_t pid) {
    char link[256] = {};
    std::string path = "/proc/" + std::to_string(pid) + "/ns/net";
    ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
    return n > 0 ? std::string(link, static_cast<std::size_t>(n)) : std::string();
}

TEST_F(OfficeNetwork, TheHelperHasNoNetworkOfItsOwnWhereTheSystemAllowsIt) {
    if (!NetworkNamespacesAllowed()) GTEST_SKIP() << "this system gives no user and network namespaces";
    LibreOfficeConverter converter(dir / "job");
    std::string input = dir / "in/a.docx";
    WriteBytes(input, ReadBytes(Fixture("hello.docx")));
    ConvertResult result = converter.Convert(OfficeKind::Word, FromUtf8(input), FromUtf8(dir / "job/a.pdf"));
    ASSERT_TRUE(result.ok) << ToUtf8(result.errorText);
    ASSERT_GT(converter.HelperProcess(), 0);
    const std::string ours = NetworkNamespaceOf(::getpid()), helpers = NetworkNamespaceOf(converter.HelperProcess());
    EXPECT_FALSE(helpers.empty());
    EXPECT_NE(helpers, ours);
}

TEST_F(OfficeNetwork, NoDocumentConnectsAnywhere) { ConvertAllWithoutAConnection(HelperNetwork::None); }

// Where the system allows no namespaces, the profile alone keeps documents
// off the network.
TEST_F(OfficeNetwork, NoDocumentConnectsAnywhereEvenWithTheSystemsNetwork) {
    ConvertAllWithoutAConnection(HelperNetwork::System);
}

}  // namespace
}  // namespace quillet::test
