#include "LevelDbRecovery.h"

#include "LevelDbLog.h"
#include "core/PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <leveldb/db.h>
#include <leveldb/filter_policy.h>
#include <leveldb/iterator.h>
#include <leveldb/options.h>

namespace LevelDbRecovery {

namespace {

leveldb::Options checkedOptions()
{
    // A reading of one document probes each level whose key range holds its key; a filter per table
    // answers for the levels that lack it without reading their blocks. Tables without one (written
    // before) are read as they are, and readers without the filter ignore it. Never deleted: a store
    // closed at exit may still write a table.
    static const leveldb::FilterPolicy *const filter = leveldb::NewBloomFilterPolicy(10);
    leveldb::Options options;
    options.create_if_missing = true;
    options.paranoid_checks = true;
    options.filter_policy = filter;
    return options;
}

QStringList logFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
}

QString freeName(const QString &base)
{
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

bool copyFiles(const QString &from, const QString &to, QString *problem)
{
    if (!makePrivateFolder(to)) {
        *problem = QStringLiteral("cannot make \"%1\"").arg(to);
        return false;
    }
    const QDir source(from);
    for (const QString &name : source.entryList(QDir::Files | QDir::Hidden)) {
        if (name == QLatin1String("LOCK"))
            continue;
        if (!QFile::copy(source.filePath(name), to + QLatin1Char('/') + name)) {
            *problem = QStringLiteral("cannot copy \"%1\"").arg(source.filePath(name));
            return false;
        }
    }
    return true;
}

// LevelDB's repair replays its logs without checking their checksums, so a damaged record would come
// back with changed contents: each log is first rewritten to hold only its sound records.
bool rewriteLogs(const QString &folder, QString *problem)
{
    for (const QString &name : logFiles(folder)) {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *problem = QStringLiteral("cannot read \"%1\"").arg(path);
            return false;
        }
        const LevelDbLog::Contents contents = LevelDbLog::read(file.readAll());
        file.close();
        if (!writePrivateFile(path, LevelDbLog::write(contents.records), problem))
            return false;
    }
    return true;
}

// What reading the log `name` of `folder` with its checksums finds; empty when it reads whole.
QString damageOfLog(const QString &folder, const QString &name, const QString &kind)
{
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the %1 %2 cannot be read").arg(kind, name);
    if (LevelDbLog::read(file.readAll()).damaged)
        return QStringLiteral("the %1 %2 is damaged").arg(kind, name);
    return {};
}

// The manifest that CURRENT names; empty when there is none to read (a new store) or CURRENT itself
// does not name one, which LevelDB's open then reports as damage.
QString currentManifest(const QString &folder)
{
    QFile current(folder + QStringLiteral("/CURRENT"));
    if (!current.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression shape(QStringLiteral("^MANIFEST-[0-9]+\n$"));
    const QString named = QString::fromLatin1(current.read(64));
    if (!shape.match(named).hasMatch() || !QFileInfo::exists(folder + QLatin1Char('/') + named.trimmed()))
        return {};
    return named.trimmed();
}

} // namespace

LogDamage logDamage(const QString &folder)
{
    LogDamage damage;
    for (const QString &name : logFiles(folder)) {
        damage.writeLogs = damageOfLog(folder, name, QStringLiteral("write log"));
        if (!damage.writeLogs.isEmpty())
            break;
    }
    if (const QString manifest = currentManifest(folder); !manifest.isEmpty())
        damage.manifest = damageOfLog(folder, manifest, QStringLiteral("manifest"));
    return damage;
}

leveldb::Status open(const QString &folder, std::unique_ptr<leveldb::DB> *db)
{
    leveldb::DB *raw = nullptr;
    const leveldb::Status status = leveldb::DB::Open(checkedOptions(), QFile::encodeName(folder).toStdString(), &raw);
    db->reset(raw);
    return status;
}

leveldb::Status verifyAll(leveldb::DB &db, qint64 *documents)
{
    leveldb::ReadOptions options;
    options.verify_checksums = true;
    options.fill_cache = false;
    std::unique_ptr<leveldb::Iterator> it(db.NewIterator(options));
    qint64 count = 0;
    for (it->SeekToFirst(); it->Valid(); it->Next()) {
        // Keys that begin with NUL are the store's own records (indexes, markers), not documents.
        if (it->key().empty() || it->key()[0] != '\0')
            ++count;
    }
    if (documents)
        *documents = count;
    return it->status();
}

QString moveAsideAndRepair(const QString &folder, QString *problem)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString keptAt = freeName(folder + QStringLiteral(".damaged-") + stamp);
    if (!QDir().rename(folder, keptAt)) {
        *problem = QStringLiteral("cannot move \"%1\" aside").arg(folder);
        return {};
    }
    bool repaired = copyFiles(keptAt, folder, problem) && rewriteLogs(folder, problem);
    if (repaired) {
        const leveldb::Status status = leveldb::RepairDB(QFile::encodeName(folder).toStdString(), checkedOptions());
        repaired = status.ok();
        if (!repaired)
            *problem = QString::fromStdString(status.ToString());
    }
    if (!repaired) {
        *problem += QStringLiteral(" (the damaged store is kept in \"%1\")").arg(keptAt);
        return {};
    }
    return keptAt;
}

} // namespace LevelDbRecovery
