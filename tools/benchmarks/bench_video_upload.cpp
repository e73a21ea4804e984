// Throughput of a short video's whole upload to the embedded backend's video host on the loopback
// interface (the copy the background session keeps, the creation, the one PATCH, the host storing
// the file, the finalisation), against a plain copy of the same file on the same disk. The ratio of
// the two times is what the README quotes.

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
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 fileBytes = 100 * 1000 * 1000;

QString writeFile(const QTemporaryDir &dir)
{
    QFile file(dir.filePath(QStringLiteral("movie.mp4")));
    file.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char(i * 131);
    for (qint64 written = 0; written < fileBytes; written += block.size())
        file.write(block.constData(), std::min<qint64>(block.size(), fileBytes - written));
    return file.fileName();
}

void BM_PlainFileCopy(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString source = writeFile(dir);
    const QString target = dir.filePath(QStringLiteral("copy.mp4"));
    for (auto _ : state) {
        QFile::copy(source, target);
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * fileBytes);
}
BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_UploadToLoopbackHost(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString source = writeFile(dir);
    TestPlatform p = TestPlatform::install();
    Platform::current().shared<BackgroundTransfers>().install(
        dir.filePath(QStringLiteral("support")), BackgroundTransfers::networkSessions(dir.filePath(QStringLiteral("transfers"))));
    {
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
            state.ResumeTiming();
            awaitTask(BunnyTusUploader::upload(source, QStringLiteral("Tour"), credentials, payload, {}), 300'000);
        }
        state.SetBytesProcessed(state.iterations() * fileBytes);
    }
    Platform::uninstall();
}
BENCHMARK(BM_UploadToLoopbackHost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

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
