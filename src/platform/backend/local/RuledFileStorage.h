#pragma once

#include "backend/BackendError.h"
#include "backend/FileStorage.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class Auth;

// The file store as a client of the local backend reaches it: every upload, removal and request for
// a download address is first shown to the rules that were registered, with the signed-in account's
// uid (empty when nobody is signed in), as the hosted store checks its security rules. A rule throws
// a BackendError (domain storage, PermissionDenied) to refuse, and nothing is stored or removed.
// An upload is stored as the caller's (FileStorage::uploaderOf). Reading the bytes behind an address of the embedded store (the image cache's way in) is checked
// as asking for that object's address is: an address copied out of a document the caller may read
// does not open a file the caller may not. Server functions use the store underneath and are not
// checked.
class RuledFileStorage final : public FileStorage
{
public:
    struct Access
    {
        enum class Kind { Read, Write, Delete };
        Kind kind = Kind::Read;
        QString path;
    };
    using Rule = std::function<QCoro::Task<>(Access access, QString callerUid)>;

    RuledFileStorage(std::unique_ptr<FileStorage> inner, const Auth &auth);
    ~RuledFileStorage() override;

    void addRule(Rule rule);
    FileStorage &inner() { return *m_inner; }

    QCoro::Task<StorageMetadata> putData(QString path, QByteArray data, QString contentType) override;
    QCoro::Task<QUrl> downloadUrl(QString path) override;
    QCoro::Task<> deleteObject(QString path) override;
    std::optional<QString> localPath(const QUrl &address) const override { return m_inner->localPath(address); }
    std::optional<QString> uploaderOf(const QString &path) const override { return m_inner->uploaderOf(path); }
    QCoro::Task<std::optional<QByteArray>> localData(QUrl address) override;

    // The refusal a rule throws.
    static BackendError refused(const QString &message);

private:
    QString callerUid() const;
    QCoro::Task<> check(Access access, QString uid);

    std::unique_ptr<FileStorage> m_inner;
    const Auth &m_auth;
    QList<Rule> m_rules;
};
