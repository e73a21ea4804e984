// Throughput of a short video's whole upload to the embedded backend's video host on the loopback
// interface (the copy the background session keeps, the creation, the one PATCH, the host storing
// the file, the finalisation), against a plain copy of the same file on the same disk and against
// `curl` putting the file to a minimal loopback server that writes the body to a file. Files of
// 100 MB and 1 GB; the upload's peak memory (the process's resident set, its high-water mark reset
// before each round) is reported beside its time, and should not grow with the file.

#include "data/localserver/LocalFeedFunctions.h"
#include "data/records/ShortVideo.h"

#include "localserver/LocalShortUploadFunctions.h"
#include "localserver/LocalVideoHost.h"
#include "upload/BunnyTusUploader.h"

#include "backend/Functions.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"
#include "transfers/BackgroundTransfers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace {

// A decimal megabyte, so that argument 100 means 100,000,000 bytes. The memory readings further
// down divide kB by 1024 instead, so the two units differ by about 5 %.
constexpr qint64 megabyte = 1000 * 1000;

// Makes a file of exactly `bytes` bytes in `dir`, which must outlive every use of the returned
// path, since the temporary folder takes its files with it. The file is flushed and closed when
// `file` goes out of scope on return.
QString writeFile(const QTemporaryDir &dir, qint64 bytes)
{
    QFile file(dir.filePath(QStringLiteral("movie.mp4")));
    file.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char(i * 131);
    // `written` advances by whole blocks while the last write is cut to what is left: for
    // 100,000,000 bytes, 95 blocks of 1,048,576 make 99,614,720, and the 96th write adds the
    // remaining 385,280.
    for (qint64 written = 0; written < bytes; written += block.size())
        file.write(block.constData(), std::min<qint64>(block.size(), bytes - written));
    return file.fileName();
}

// The process's resident set high-water mark in MB, from /proc/self/status.
double peakResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The line reads like "VmHWM:   204800 kB": past the six characters of the name and the
        // padding, the first word is the number, here 200 MB after the division.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

// Lets the high-water mark start again from the current resident set (Linux 4.0 and later).
void resetPeakResident()
{
    // The write reaches the kernel at the latest when `refs` closes at the end of this function,
    // so a caller's next reading already sees the new mark. Where the file cannot be opened, the
    // mark stays and a later reading also covers earlier rounds.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void BM_PlainFileCopy(benchmark::State &state)
{
    const qint64 bytes = state.range(0) * megabyte;
    QTemporaryDir dir;
    const QString source = writeFile(dir, bytes);
    const QString target = dir.filePath(QStringLiteral("copy.mp4"));
    for (auto _ : state) {
        // QFile::copy does not overwrite an existing file, so each round has to remove its copy
        // before the next one; the removal is kept out of the time.
        QFile::copy(source, target);
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
// The arguments are megabytes. Three rounds are fixed instead of letting the library choose a
// number, and the rate comes from elapsed time, not from this thread's processor time.
BENCHMARK(BM_PlainFileCopy)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A minimal HTTP server on the loopback interface, on a thread of its own: for each connection it
// reads one request's head, writes its Content-Length bytes of body to `target` as they arrive and
// answers 204.
class MinimalPutServer
{
public:
    // The zeroed address leaves port 0, for which the kernel picks a free port; getsockname then
    // tells which. The socket listens before the constructor returns, so a client may connect at
    // once even if the thread has not reached accept yet.
    explicit MinimalPutServer(std::string target) : m_target(std::move(target))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 4);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    // The thread is usually blocked in accept, so the flag alone would not end it: shutting the
    // listener down makes accept fail, serve() returns, and only then can the join finish.
    ~MinimalPutServer()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }

    int port() const { return m_port; }

private:
    void serve()
    {
        std::string buffer(256 * 1024, '\0');
        while (!m_stopping) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            std::string head;
            ssize_t got = 0;
            // A read may bring the end of the head and the start of the body together, so `head`
            // can hold body bytes too. A client that closes early ends the loop with no blank line
            // found.
            while (head.find("\r\n\r\n") == std::string::npos && (got = ::read(client, buffer.data(), buffer.size())) > 0)
                head.append(buffer.data(), size_t(got));
            const size_t end = head.find("\r\n\r\n");
            const size_t field = head.find("Content-Length: ");
            // "Content-Length: " is 16 characters long, and stoll stops at the carriage return
            // after the digits. Without the field, no body is expected.
            long long remaining = field == std::string::npos ? 0 : std::stoll(head.substr(field + 16));
            const int file = ::open(m_target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // Body bytes that came with the head are written first. If 1000 bytes were read and
            // the blank line starts at 196, the body begins at 200, so 800 bytes go to the file
            // and count against `remaining`.
            if (end != std::string::npos && head.size() > end + 4) {
                remaining -= ::write(file, head.data() + end + 4, head.size() - end - 4);
            }
            // Each read asks for no more than the body still owes, so the loop ends at the body's
            // last byte without waiting for the client to close.
            while (remaining > 0 && (got = ::read(client, buffer.data(), size_t(std::min<long long>(remaining, 256 * 1024)))) > 0)
                remaining -= ::write(file, buffer.data(), size_t(got));
            ::close(file);
            // Sent after the file is closed, so that once curl has its answer the file's size can
            // be checked. The `- 1` below leaves out the string's terminating zero.
            const char answer[] = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
            benchmark::DoNotOptimize(::write(client, answer, sizeof answer - 1));
            ::close(client);
        }
    }

    std::string m_target;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

// Each timed round starts a curl process of its own, so the result includes that start as well as
// the transfer. `server` is declared after `dir` and so stops before the folder is removed.
void BM_CurlPutToMinimalServer(benchmark::State &state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
        state.SkipWithError("curl is not installed: no reference");
        return;
    }
    const qint64 bytes = state.range(0) * megabyte;
    QTemporaryDir dir;
    const QString source = writeFile(dir, bytes);
    const QString target = dir.filePath(QStringLiteral("put.mp4"));
    MinimalPutServer server(QFile::encodeName(target).toStdString());
    const QString address = QStringLiteral("http://127.0.0.1:%1/upload").arg(server.port());
    for (auto _ : state) {
        QProcess curl;
        // Without "Expect:", curl waits for a 100 Continue that the minimal server never sends.
        curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"),
                                            QStringLiteral("/dev/null"), QStringLiteral("-H"), QStringLiteral("Expect:"),
                                            QStringLiteral("-T"), source, address});
        // `-f` turns an HTTP error into a nonzero exit code, and the size comparison catches a
        // body that arrived incomplete.
        if (!curl.waitForFinished(-1) || curl.exitCode() != 0 || QFileInfo(target).size() != bytes) {
            state.SkipWithError("the curl upload failed");
            break;
        }
        state.PauseTiming();
        // With the file gone, the next round's size check cannot be met by this round's file.
        QFile::remove(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_CurlPutToMinimalServer)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Only the upload call is timed: reserving the short, fetching its credentials and building the
// payload happen while the timer is paused.
void BM_UploadToLoopbackHost(benchmark::State &state)
{
    const qint64 bytes = state.range(0) * megabyte;
    QTemporaryDir dir;
    const QString source = writeFile(dir, bytes);
    TestPlatform p = TestPlatform::install();
    Platform::current().shared<BackgroundTransfers>().install(
        dir.filePath(QStringLiteral("support")), BackgroundTransfers::networkSessions(dir.filePath(QStringLiteral("transfers"))));
    double peakAbove = 0;
    double peak = 0;
    {
        // The host lives in a block of its own, so it is destroyed before Platform::uninstall()
        // below, while the clock and database it was given are still installed.
        LocalVideoHost host(dir.filePath(QStringLiteral("host")), *p.clock, *p.database);
        host.start();
        p.settings->setValue(BunnyTusUploader::uploadHostKey, host.origin().toString());
        registerLocalFeedFunctions(*p.functions, *p.database, *p.clock);
        registerLocalShortUploadFunctions(*p.functions, *p.database, *p.clock, host);
        awaitTask(p.auth->createAccount(QStringLiteral("rider@example.com"), QStringLiteral("secret123")));
        Functions &functions = *Platform::current().backend().functions;
        int round = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // Every round uploads under a new id (S1, S2, S3), so no reservation or stored movie
            // is shared between rounds.
            const QString shortId = QStringLiteral("S%1").arg(++round);
            awaitTask(functions.call(QStringLiteral("reserveShortUpload"), {{QStringLiteral("shortId"), shortId}}));
            const QVariantMap answer =
                awaitTask(functions.call(QStringLiteral("prepareBunnyShortUpload"), {{QStringLiteral("shortId"), shortId}}))
                    .toMap();
            BunnyUploadCredentials credentials{answer.value(QStringLiteral("libraryId")).toString(),
                                               answer.value(QStringLiteral("videoId")).toString(),
                                               answer.value(QStringLiteral("expirationTime")).toLongLong(),
                                               answer.value(QStringLiteral("signature")).toString(),
                                               answer.value(QStringLiteral("videoUrl")).toString(),
                                               answer.value(QStringLiteral("thumbnailUrl")).toString()};
            ShortVideo video;
            video.id = shortId;
            const QVariantMap payload{{QStringLiteral("shortId"), shortId},
                                      {QStringLiteral("succeeded"), true},
                                      {QStringLiteral("shortData"), video.asFirestoreData()}};
            // The reset comes right before the reading, so `before` is about the memory in use now
            // and not the peak of an earlier round or of the preparation.
            resetPeakResident();
            const double before = peakResidentMegabytes();
            state.ResumeTiming();
            awaitTask(BunnyTusUploader::upload(source, QStringLiteral("Tour"), credentials, payload, {}), 600'000);
            state.PauseTiming();
            const double after = peakResidentMegabytes();
            peak = std::max(peak, after);
            // The two maxima are kept apart and may come from different rounds: with 80 to 95 MB
            // in one and 90 to 100 MB in another, the peak is 100 and the growth 15.
            peakAbove = std::max(peakAbove, after - before);
            // The stored movies of earlier rounds would fill the disk.
            QFile::remove(QDir(dir.filePath(QStringLiteral("host/videos"))).filePath(shortId + QStringLiteral(".mp4")));
            // The timer has to run again before the round ends, because the next round, like the
            // end of the loop, starts by pausing it.
            state.ResumeTiming();
        }
        state.SetBytesProcessed(state.iterations() * bytes);
    }
    state.counters["peak_MB"] = peak;
    state.counters["peak_growth_MB"] = peakAbove;
    Platform::uninstall();
}
BENCHMARK(BM_UploadToLoopbackHost)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

// A main of its own instead of the library's, because the Qt application object has to exist
// before a benchmark runs. Arguments the library does not know end the program with 1 before
// anything is measured.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the host and the transfers run on its event loop
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
