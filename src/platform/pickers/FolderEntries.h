#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QList>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>

// The entries of one folder for the file picker's list: its folders first, then its files that match
// the name filters (letter case aside), each group by name; hidden entries and "." and ".." never.
// The folder is listed on a worker thread. When its entries change on disk (a temporary folder
// changes every few seconds) the list changes row by row: a new entry is inserted, a gone one
// removed and a changed one updated in place, so that the view keeps its place and the row under
// the rider's finger stays the one they see. Only a new folder or new filters start the list anew.
//
// Roles: fileName (text), fileUrl (url), fileIsDir (bool), fileSize (bytes, a number; 0 for a
// folder), fileModified (date and time of the last change, in local time).
//
//     FolderEntries { id: entries; folder: root.folder; nameFilters: ["*.jpg", "*.png"] }
//     ListView { model: entries }
class FolderEntries : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    // The folder listed; empty lists nothing.
    Q_PROPERTY(QUrl folder READ folder WRITE setFolder NOTIFY folderChanged)
    // Patterns a file's name must match ("*.jpg"); empty lists every file.
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)
    // The listing of the current folder and filters has arrived (false while the first one runs).
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    // The number of rows.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { FileNameRole = Qt::UserRole + 1, FileUrlRole, FileIsDirRole, FileSizeRole, FileModifiedRole };

    struct Entry
    {
        QString name;
        QString path;
        bool dir = false;
        qint64 size = 0;
        QDateTime modified;

        bool operator==(const Entry &other) const = default;
    };

    explicit FolderEntries(QObject *parent = nullptr);
    ~FolderEntries() override;

    // The entries of `path` as the list shows them, in its order; any thread.
    static QList<Entry> list(const QString &path, const QStringList &nameFilters);

    QUrl folder() const { return m_folder; }
    void setFolder(const QUrl &folder);
    QStringList nameFilters() const { return m_nameFilters; }
    void setNameFilters(const QStringList &nameFilters);
    bool ready() const { return m_ready; }
    int count() const { return int(m_entries.size()); }

    // Lists the folder again and applies what changed; the folder's changes on disk do this too.
    Q_INVOKABLE void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void folderChanged();
    void nameFiltersChanged();
    void readyChanged();
    void countChanged();

private:
    // A new folder or new filters: the rows go, the folder is watched and listed afresh.
    void restart();
    // The folder is a local one with a path.
    bool listable() const;
    void startListing();
    void listed();
    // Turns the rows into `entries` one insertion, removal or change at a time.
    void apply(const QList<Entry> &entries);
    void setReady(bool ready);

    QUrl m_folder;
    QStringList m_nameFilters;
    QList<Entry> m_entries;
    bool m_ready = false;
    // Counts restarts: a listing of an earlier folder or filters is dropped when it arrives.
    quint64 m_generation = 0;
    quint64 m_listingGeneration = 0;
    // The folder changed again while a listing ran: one more follows it.
    bool m_again = false;
    QFileSystemWatcher m_watcher;
    QFutureWatcher<QList<Entry>> m_listing;
};
