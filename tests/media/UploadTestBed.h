#pragma once

#include "data/records/BunnyUploadCredentials.h"
#include "data/records/ShortVideo.h"

#include "localserver/LocalVideoHost.h"
#include "testing/TestPlatform.h"

#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

// A fresh test platform with the embedded backend's feed and upload functions, its video host
// listening on the loopback interface, and Qt Network transfer sessions in a temporary folder: the
// whole upload path with real sockets. A rider is signed in.
struct UploadTestBed
{
    UploadTestBed();
    ~UploadTestBed();

    TestPlatform p;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<LocalVideoHost> host;
    QString uid;

    QString path(const QString &name) const { return dir->filePath(name); }
    // The copies of movies waiting in the uploads folder.
    QStringList waitingCopies() const;
    // Reserves `shortId` for the rider and returns the host's signed permission for it.
    BunnyUploadCredentials reserve(const QString &shortId);
    // The finalisation payload the feed builds for `shortId`.
    QVariantMap payloadFor(const QString &shortId, const BunnyUploadCredentials &credentials) const;
    // A file of `size` bytes of a repeating pattern that differs at every offset of a block.
    QString writeBytes(const QString &name, qint64 size) const;
    QByteArray get(const QUrl &url, const QByteArray &range = {}, int *status = nullptr) const;
    // The requests the host received with `method`.
    QList<LocalVideoHost::ReceivedRequest> received(const QByteArray &method) const;
};
