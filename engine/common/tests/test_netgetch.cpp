/*
 * Downloads from a loopback HTTP server inside the test process and checks EKNetGetch from both
 * ends: return values, bytes and files on the client side, recorded requests on the server side.
 * The fixture registers its routes before a test body runs, and gtest builds a new fixture for
 * each test, so request counts start from nothing. Files go below the temporary application
 * folder, and the engine log is read back to see which parts of an address were written to it. The
 * last test needs no server and checks the address cleaning by itself.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <QFile>

#include "enginelog.h"
#include "eknetgetch.h"
#include "ekrawdata.h"
#include "loopbackhttpserver.h"
#include "tempappdata.h"
#include "testfiles.h"
#include "utf8string.h"

using EKC::EKNetGetch;
using EKC::EKRawData;
using EKC::EKString;
using CommonTestSupport::Utf8;
using TestSupport::HttpRequest;
using TestSupport::HttpResponse;
using TestSupport::HttpRouteOptions;
using TestSupport::LoopbackHttpServer;

namespace {

HttpResponse Answer(int status, const QByteArray& body)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

// Bytes with zeros and high bytes, as tiles have.
QByteArray TileBytes()
{
    QByteArray bytes;
    // 31 is odd, so the low byte runs through all 256 values before it repeats. The first byte is
    // already 0, and i = 5 gives 155, so code that treats the body as a C string or as 7-bit text
    // would damage it.
    for (int i = 0; i < 5000; ++i)
        bytes.append(char(i * 31));
    return bytes;
}

QByteArray RawBytes(EKRawData& data)
{
    // The explicit length keeps the zero bytes, and QByteArray copies them, so the result may
    // outlive data.
    return QByteArray((const char*)data.GetData(), (int)data.GetSize());
}

class NetGetchTest : public ::testing::Test
{
protected:
    NetGetchTest()
    {
        m_server.AddRoute("GET", "/tile.png", Answer(200, TileBytes()));
        m_server.AddRoute("GET", "/empty", Answer(200, QByteArray()));
        HttpRouteOptions stalled;
        // Longer than the 2400 ms the tests allow. The late answer is a good 200, so a client that
        // waited for it would report success and fail the test.
        stalled.delayMs = 2500;
        m_server.AddRoute("GET", "/stalled", Answer(200, "late"), stalled);
    }

    // Adds no slash, so path has to begin with one; Target() below puts in its own.
    EKString Url(const char* path) const { return Utf8(m_server.BaseUrl()) + path; }
    EKString Target(const char* name) const { return Utf8(m_appData.Path()) + "/" + name; }

    TestSupport::TempAppData m_appData;
    LoopbackHttpServer m_server;
};

TEST_F(NetGetchTest, A200WritesTheFileThroughAPartFile)
{
    const EKString target = Target("tile.png");
    ASSERT_TRUE(EKNetGetch::RequestFile2(Url("/tile.png?key=SECRET123"), target, "", "", 0, 1));
    EXPECT_EQ(TestSupport::ReadFile(target.Cstr()), TileBytes());
    EXPECT_FALSE(QFile::exists((target + ".part").Cstr()));
    // Has to stop the test on failure, because the next line indexes the first request.
    ASSERT_EQ(m_server.RequestCount(), 1);
    // The query must arrive whole, even though the log leaves it out.
    EXPECT_EQ(m_server.Requests()[0].target, "/tile.png?key=SECRET123");
}

TEST_F(NetGetchTest, FailedDownloadsLeaveNoPartFileAndKeepAnOldFile)
{
    struct Case
    {
        const char* path;
        bool bOldFile; // a good file is already in place
    };
    // An error status without and with an earlier file, then a timeout. The key appears in the
    // first case only, and the log check after the loop searches for it.
    const Case cases[] = {{"/missing.png?key=SECRET123", false}, {"/missing.png", true}, {"/stalled", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Two names keep the old file away from the cases that expect no file at all.
        const EKString target = Target(c.bOldFile ? "old.png" : "new.png");
        if (c.bOldFile)
        {
            ASSERT_TRUE(TestSupport::WriteFile(target.Cstr(), "good"));
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(EKNetGetch::RequestFile2(Url(c.path), target, "", "", 0, 1, 1));
        // Below the server's 2500 ms delay, so the call must have ended on its own limit and not
        // on the late answer.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2400));
        EXPECT_FALSE(QFile::exists((target + ".part").Cstr()));
        if (c.bOldFile)
        {
            EXPECT_EQ(TestSupport::ReadFile(target.Cstr()), "good");
        }
        else
        {
            EXPECT_FALSE(QFile::exists(target.Cstr()));
        }
    }
    const std::string log = TestSupport::EngineLogText();
    // The first case asked with a query, so this text also shows that the log joins the bare path
    // to the status.
    EXPECT_NE(log.find("/missing.png answered 404"), std::string::npos) << log;
    EXPECT_EQ(log.find("SECRET123"), std::string::npos) << log;
}

// Pins down the result codes: 0 for a 200 with a body, the HTTP status when there is no usable
// body (even 200 for an empty one), and -1 when no answer came at all.
TEST_F(NetGetchTest, RequestDataAnswersZeroOnlyForABodyOf200)
{
    EKRawData data;
    EXPECT_EQ(EKNetGetch::RequestData(data, Url("/tile.png"), "", "", 0, 1, 10, "", nullptr), 0);
    EXPECT_EQ(RawBytes(data), TileBytes());

    EKRawData untouched;
    EXPECT_EQ(EKNetGetch::RequestData(untouched, Url("/missing"), "", "", 0, 1, 10, "", nullptr), 404);
    EXPECT_EQ(EKNetGetch::RequestData(untouched, Url("/empty"), "", "", 0, 1, 10, "", nullptr), 200);
    EXPECT_EQ(untouched.GetSize(), 0u);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(EKNetGetch::RequestData(untouched, Url("/stalled"), "", "", 0, 1, 1, "", nullptr), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2400));
    // Nothing listens on port 1.
    EXPECT_EQ(EKNetGetch::RequestData(untouched, "http://127.0.0.1:1/x", "", "", 0, 1, 1, "", nullptr), -1);
}

TEST_F(NetGetchTest, HeadersCredentialsAndPostBodyReachTheServer)
{
    // Sends the body back, so the reply proves what was posted, while the headers are checked on
    // the recorded request.
    m_server.AddHandler("POST", "/echo", [](const HttpRequest& request) { return Answer(200, "got " + request.body); });
    EKC::EKStrings headers;
    headers.Add("X-Layer: roads");
    EKRawData data;
    EXPECT_EQ(EKNetGetch::RequestData(data, Url("/echo"), "ann", "pw", 1, 1, 10, "a=1&b=2", &headers), 0);
    EXPECT_EQ(RawBytes(data), "got a=1&b=2");

    ASSERT_EQ(m_server.RequestCount(), 1);
    const HttpRequest request = m_server.Requests()[0];
    EXPECT_EQ(request.Header("X-Layer"), "roads");
    EXPECT_EQ(request.Header("Authorization"), "Basic " + QByteArray("ann:pw").toBase64());
}

TEST_F(NetGetchTest, EightThreadsDownloadAtOnce)
{
    const int nThreads = 8;
    // No result seen in the tests above is -2, so a thread that never stored its result stands
    // out.
    std::vector<int> results(nThreads, -2);
    std::vector<QByteArray> bodies(nThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < nThreads; ++t)
    {
        // Each thread writes only its own slot in vectors that are already full size, so no lock
        // is needed. t is captured by value because the loop goes on changing it.
        threads.emplace_back([&, t] {
            EKRawData data;
            results[t] = EKNetGetch::RequestData(data, Url("/tile.png"), "", "", 0, 1, 10, "", nullptr);
            bodies[t] = RawBytes(data);
        });
    }
    // Joining comes before the checks, which makes the threads' writes visible here.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < nThreads; ++t)
    {
        EXPECT_EQ(results[t], 0) << t;
        EXPECT_EQ(bodies[t], TileBytes()) << t;
    }
}

TEST(NetGetchSecretsTest, AddressesLoseCredentialsAndQueries)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // A quote ends an address, but a full stop straight after a query goes with it. Text without a
    // scheme stays as it is, and an @ counts as credentials only before the first slash of the
    // path, so c@d survives.
    const Case cases[] = {
        {"http://host/a/b.png?key=1", "http://host/a/b.png"},
        {"see https://user:pw@host:8080/x#frag and ftp://h/y?t=2.", "see https://host:8080/x and ftp://h/y"},
        {"'http://h/p?k=v' \"https://h/q?k=v\"", "'http://h/p' \"https://h/q\""},
        {"no address?at=all", "no address?at=all"},
        {"mail@host http://a@b/c@d?x", "mail@host http://b/c@d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EKNetGetch::HideUrlSecrets(c.in), c.out) << c.in;
}

} // namespace
