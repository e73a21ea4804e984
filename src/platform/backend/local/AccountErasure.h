#pragma once

#include "backend/DocumentDatabase.h"

#include <QList>
#include <QString>
#include <qcorotask.h>

#include <functional>

class FileStorage;

// What the embedded backend erases when a rider deletes their account. The account functions sit
// below the subsystems that keep a rider's content, so they cannot name it: each subsystem's server
// side registers a step that erases its own data of one rider, as it registers its functions, and
// "deleteAccount" runs every step before it removes the record and the login. Steps must be safe to
// run again: a deletion that failed half-way is simply asked for once more.
class AccountErasure
{
public:
    // Erases what one subsystem keeps of the rider `uid`; throws to report a failure.
    using Step = std::function<QCoro::Task<>(QString uid)>;
    // Says whether the rider `uid` may go now; throws the refusal the rider is to read when not.
    using Check = std::function<QCoro::Task<>(QString uid)>;

    // `name` says whose step it is in a failure's message.
    void add(QString name, Step step);
    // A subsystem that must keep the rider for now (while an alert of theirs runs, say) refuses the
    // whole deletion here, before any step erases anything.
    void addCheck(Check check);
    // What makes the erased records gone from the disk too (the store's files keep deleted records
    // until they are rewritten); "deleteAccount" calls purge() once the record and the login went
    // as well. The last one set counts.
    void setPurge(std::function<void()> purge);
    void purge() const;
    QStringList names() const;

    // Runs every check, then every step in the order they were added. A refusing check is thrown
    // as it is, with nothing erased. A failing step does not keep the later ones from running (so
    // one broken subsystem does not leave all the rest behind); the first failure is thrown once
    // all have run.
    QCoro::Task<> run(QString uid) const;

private:
    struct Entry
    {
        QString name;
        Step step;
    };
    QList<Check> m_checks;
    QList<Entry> m_steps;
    std::function<void()> m_purge;
};

// Helpers the steps share.
namespace erasure {

// Deletes every document of `collection` (not their own subcollections).
QCoro::Task<> deleteAll(DocumentDatabase &database, CollectionPath collection);
// The documents of `collection` whose `field` equals `value`.
QCoro::Task<QList<DocumentSnapshot>> whereEqual(DocumentDatabase &database, QString collection, QString field,
                                                QVariant value);
// Deletes the documents of `collection` whose `field` equals `value`.
QCoro::Task<> deleteWhereEqual(DocumentDatabase &database, QString collection, QString field, QVariant value);
// Deletes the file at `path`; a file that is already gone is no failure.
QCoro::Task<> deleteFile(FileStorage &files, QString path);

} // namespace erasure
