#pragma once

#include <QLockFile>
#include <QString>

#include <memory>
#include <stdexcept>

// Why the app cannot use its data folder, in the device's language: the text is shown as it is.
class DataFolderError : public std::runtime_error
{
public:
    explicit DataFolderError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The app's data folder (documents, accounts, files, mails, settings), held by one app at a time
// for as long as this object lives.
class DataFolder
{
public:
    // Makes the folder at `path` when missing and takes its lock. Everything in it is made readable by
    // its owner alone: the folders and files already there, and, through the process's file-creation
    // mask, everything the app and its libraries create from now on. Temporary files that an
    // interrupted atomic write left behind are removed. Throws DataFolderError, in German when
    // `german`, when another app holds the folder or the folder cannot be made.
    static std::unique_ptr<DataFolder> open(const QString &path, bool german);

    const QString &path() const { return m_path; }

private:
    explicit DataFolder(QString path);

    QString m_path;
    QLockFile m_lock;
};
