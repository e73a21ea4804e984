#include "DraftFileWriter.h"

#include "ComposerDraft.h"
#include "DraftDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

// A file with a write running: the bytes being written and the newest ones waiting behind them.
// Both become none when the file's folder is cleared, so that nothing of it is read back, and the
// running write is told to give up: the folder may be made again before it gets its turn.
struct PendingFile
{
    std::optional<QByteArray> running;
    std::optional<QByteArray> next;
    std::shared_ptr<std::atomic<bool>> dropped = std::make_shared<std::atomic<bool>>(false);
};

// By cleaned path, so that two spellings of one file share their turn. Only the main thread reads or
// changes it.
QHash<QString, PendingFile> &pendingFiles()
{
    static QHash<QString, PendingFile> files;
    return files;
}

void assertMainThread()
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
}

// Owner-only, as the device's complete file protection keeps a locked phone's drafts unreadable.
// QSaveFile replaces the file only once every byte is written. A write whose draft was cleared
// meanwhile gives up before it makes the folder again or replaces anything; one asked after the
// clear runs after it (DraftDisk) and makes the folder anew.
bool writeDraftFile(const QString &path, const QByteArray &bytes, const std::atomic<bool> &dropped)
{
    if (dropped)
        return false;
    ComposerDraft::makeFolder(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || dropped) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Writes `bytes`, then whatever was asked for the same file meanwhile, until nothing waits.
QCoro::Task<> writeInTurn(QString path, QByteArray bytes)
{
    for (;;) {
        std::function<bool()> job = [path, bytes, dropped = pendingFiles().value(path).dropped] {
            return writeDraftFile(path, bytes, *dropped);
        };
        try {
            // A failure needs no answer: the file keeps its earlier content, as the draft did.
            co_await DraftDisk::run(std::move(job));
        } catch (...) {
        }
        const auto file = pendingFiles().find(path);
        if (file == pendingFiles().end())
            co_return;
        if (!file->next) {
            pendingFiles().erase(file);
            co_return;
        }
        bytes = *file->next;
        *file = PendingFile{std::move(file->next), std::nullopt};
    }
}

} // namespace

namespace DraftFileWriter {

void write(const QString &path, QByteArray bytes)
{
    assertMainThread();
    const QString key = QDir::cleanPath(path);
    const auto file = pendingFiles().find(key);
    if (file != pendingFiles().end()) {
        file->next = std::move(bytes);
        return;
    }
    pendingFiles().insert(key, PendingFile{bytes, std::nullopt});
    writeInTurn(key, std::move(bytes));
}

std::optional<QByteArray> unwritten(const QString &path)
{
    assertMainThread();
    const auto file = pendingFiles().constFind(QDir::cleanPath(path));
    if (file == pendingFiles().constEnd())
        return std::nullopt;
    return file->next ? file->next : file->running;
}

void forget(const QString &folder)
{
    assertMainThread();
    const QString prefix = QDir::cleanPath(folder) + u'/';
    for (auto file = pendingFiles().begin(); file != pendingFiles().end(); ++file) {
        if (file.key().startsWith(prefix)) {
            *file->dropped = true;
            file->running.reset();
            file->next.reset();
        }
    }
}

bool idle()
{
    assertMainThread();
    return pendingFiles().isEmpty();
}

} // namespace DraftFileWriter
