/*
 * Keeps a list model in step with one folder on disk. A new folder or filter empties the rows,
 * raises a generation number and starts a listing on the worker pool; when it ends, its result is
 * merged into the rows. One listing runs at a time, and requests that arrive meanwhile collapse
 * into a flag that starts a single follow-up. The comparison that sorts a listing also steers the
 * merge, so both must use the same order.
 */
#include "FolderEntries.h"

#include "core/WorkerPool.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// Folders first, then by name with letter case aside; names that differ only in case by their case.
bool listedBefore(const FolderEntries::Entry &a, const FolderEntries::Entry &b)
{
    if (a.dir != b.dir)
        return a.dir;
    const int folded = a.name.compare(b.name, Qt::CaseInsensitive);
    // The second comparison settles names equal but for case, so "A.txt" comes before "a.txt".
    // Without it the two would tie, and the merge in apply() would take one for the other.
    return folded != 0 ? folded < 0 : a.name < b.name;
}

} // namespace

FolderEntries::FolderEntries(QObject *parent)
    : QAbstractListModel(parent)
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FolderEntries::refresh);
    connect(&m_listing, &QFutureWatcher<QList<Entry>>::finished, this, &FolderEntries::listed);
}

// A listing still running reads only its own copies of the path and the filters; its result is
// dropped with the watcher.
FolderEntries::~FolderEntries() = default;

QList<FolderEntries::Entry> FolderEntries::list(const QString &path, const QStringList &nameFilters)
{
    // AllDirs: the filters choose files only, every folder is listed. Hidden entries are left out.
    const QDir dir(path, {}, QDir::NoSort, QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    QList<Entry> entries;
    const QFileInfoList infos = nameFilters.isEmpty() ? dir.entryInfoList() : dir.entryInfoList(nameFilters);
    entries.reserve(infos.size());
    for (const QFileInfo &info : infos) {
        const bool folder = info.isDir();
        entries.append({info.fileName(), info.absoluteFilePath(), folder, folder ? 0 : info.size(), info.lastModified()});
    }
    std::sort(entries.begin(), entries.end(), listedBefore);
    return entries;
}

void FolderEntries::setFolder(const QUrl &folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    Q_EMIT folderChanged();
    restart();
}

void FolderEntries::setNameFilters(const QStringList &nameFilters)
{
    if (nameFilters == m_nameFilters)
        return;
    m_nameFilters = nameFilters;
    Q_EMIT nameFiltersChanged();
    restart();
}

void FolderEntries::restart()
{
    // From here on the result of a running listing counts as outdated. The pending flag belonged
    // to the old folder, so it is cleared; startListing() sets it again if that listing is still
    // running.
    ++m_generation;
    m_again = false;
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    beginResetModel();
    m_entries.clear();
    endResetModel();
    Q_EMIT countChanged();
    setReady(false);
    if (listable()) {
        // Watching starts before listing, so a change made while the worker reads the folder leads
        // to a refresh and is not missed.
        m_watcher.addPath(m_folder.toLocalFile());
        startListing();
    }
}

bool FolderEntries::listable() const
{
    return m_folder.isLocalFile() && !m_folder.toLocalFile().isEmpty();
}

void FolderEntries::refresh()
{
    if (!listable())
        return;
    if (m_listing.isRunning()) {
        // The running listing may already have passed the entry that changed, so its result cannot
        // be relied on for this change. Ten changes during one run still cause only one more.
        m_again = true;
        return;
    }
    startListing();
}

void FolderEntries::startListing()
{
    if (m_listing.isRunning()) {
        // The running listing is of an earlier folder: it is dropped, and this one follows it.
        m_again = true;
        return;
    }
    // Remembers which folder and filters this listing is for; listed() compares it with the
    // current generation before using the result.
    m_listingGeneration = m_generation;
    m_listing.setFuture(QtConcurrent::run(&workerPool(), &FolderEntries::list, m_folder.toLocalFile(), m_nameFilters));
}

void FolderEntries::listed()
{
    const bool current = m_listingGeneration == m_generation;
    if (current)
        apply(m_listing.result());
    // A current result is already in the rows when a follow-up is due, but `ready` is left as it
    // was: after a restart it turns true only once a listing ends with no further one pending.
    if (m_again || !current) {
        m_again = false;
        // The folder was cleared meanwhile: there is nothing to list (an empty path would list the
        // process's working folder).
        if (listable())
            startListing();
        return;
    }
    setReady(true);
}

void FolderEntries::apply(const QList<Entry> &entries)
{
    const int before = count();
    int row = 0;
    int next = 0;
    // Both lists are in the list's order: walk them together.
    while (row < m_entries.size() || next < entries.size()) {
        // With rows a, c and new entries b, c: a sorts before b and is removed, b sorts before c
        // and is inserted, and c matches c and stays. A removal leaves `row` alone, since the next
        // row moves up into its place.
        if (next >= entries.size() || (row < m_entries.size() && listedBefore(m_entries.at(row), entries.at(next)))) {
            beginRemoveRows({}, row, row);
            m_entries.removeAt(row);
            endRemoveRows();
        } else if (row >= m_entries.size() || listedBefore(entries.at(next), m_entries.at(row))) {
            beginInsertRows({}, row, row);
            m_entries.insert(row, entries.at(next));
            endInsertRows();
            ++row;
            ++next;
        } else {
            // Neither sorts before the other, so name and kind agree and only details such as size
            // or time can differ. A file replaced by a folder of the same name never gets here: it
            // is removed and inserted.
            if (!(m_entries.at(row) == entries.at(next))) {
                m_entries[row] = entries.at(next);
                Q_EMIT dataChanged(index(row), index(row));
            }
            ++row;
            ++next;
        }
    }
    if (count() != before)
        Q_EMIT countChanged();
}

void FolderEntries::setReady(bool ready)
{
    if (ready == m_ready)
        return;
    m_ready = ready;
    Q_EMIT readyChanged();
}

int FolderEntries::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is one of the rows, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant FolderEntries::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case FileNameRole:
    case Qt::DisplayRole:
        return entry.name;
    case FileUrlRole:
        return QUrl::fromLocalFile(entry.path);
    case FileIsDirRole:
        return entry.dir;
    case FileSizeRole:
        return double(entry.size);
    case FileModifiedRole:
        return entry.modified;
    default:
        return {};
    }
}

QHash<int, QByteArray> FolderEntries::roleNames() const
{
    return {{FileNameRole, "fileName"},
            {FileUrlRole, "fileUrl"},
            {FileIsDirRole, "fileIsDir"},
            {FileSizeRole, "fileSize"},
            {FileModifiedRole, "fileModified"}};
}

#include "moc_FolderEntries.cpp"
