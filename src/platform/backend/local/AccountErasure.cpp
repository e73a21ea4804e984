/*
 * Erases one account's data by awaiting registered steps one after another. `run` first awaits the
 * checks, where the first exception ends everything, and then the steps, where failures are held
 * back until all have had their turn. `purge` is not part of `run`; the caller invokes it
 * separately.
 */
#include "AccountErasure.h"

#include "backend/BackendError.h"
#include "backend/FileStorage.h"

#include <exception>
#include <optional>

void AccountErasure::add(QString name, Step step)
{
    m_steps.append(Entry{std::move(name), std::move(step)});
}

void AccountErasure::addCheck(Check check)
{
    m_checks.append(std::move(check));
}

void AccountErasure::setPurge(std::function<void()> purge)
{
    m_purge = std::move(purge);
}

void AccountErasure::purge() const
{
    // Calling an empty std::function would throw, so without a purge set this does nothing.
    if (m_purge)
        m_purge();
}

QStringList AccountErasure::names() const
{
    QStringList names;
    for (const Entry &entry : m_steps)
        names.append(entry.name);
    return names;
}

QCoro::Task<> AccountErasure::run(QString uid) const
{
    // Copies, so a step added while this runs cannot move the list under the loop.
    const QList<Check> checks = m_checks;
    for (const Check &check : checks)
        co_await check(uid);
    const QList<Entry> steps = m_steps;
    std::optional<BackendError> firstFailure;
    for (const Entry &entry : steps) {
        try {
            co_await entry.step(uid);
        } catch (const BackendError &error) {
            // Later failures are dropped. The domain and code are kept so that the caller can
            // still tell errors apart, and only the message gains the step's name.
            if (!firstFailure)
                firstFailure = BackendError(error.domain(), error.code(),
                                            entry.name + QStringLiteral(": ") + error.message());
        } catch (const std::exception &error) {
            // Other exceptions carry no backend code, so they are reported as Internal.
            if (!firstFailure)
                firstFailure = BackendError(ErrorDomain::functions, BackendCode::Internal,
                                            entry.name + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        }
    }
    if (firstFailure)
        throw *firstFailure;
}

namespace erasure {

QCoro::Task<> deleteAll(DocumentDatabase &database, CollectionPath collection)
{
    // The list is complete before the first deletion. A failure midway leaves the remaining
    // documents, which a repeated run finds again.
    const QuerySnapshot documents = co_await database.getDocuments(Query(std::move(collection)));
    for (const DocumentSnapshot &document : documents.documents)
        co_await database.deleteDocument(document.path);
}

QCoro::Task<QList<DocumentSnapshot>> whereEqual(DocumentDatabase &database, QString collection, QString field,
                                                QVariant value)
{
    const QuerySnapshot found = co_await database.getDocuments(
        Query(CollectionPath(std::move(collection))).where(field, Query::Op::Equal, value));
    co_return found.documents;
}

QCoro::Task<> deleteWhereEqual(DocumentDatabase &database, QString collection, QString field, QVariant value)
{
    const QList<DocumentSnapshot> found = co_await whereEqual(database, std::move(collection), std::move(field), std::move(value));
    for (const DocumentSnapshot &document : found)
        co_await database.deleteDocument(document.path);
}

QCoro::Task<> deleteFile(FileStorage &files, QString path)
{
    try {
        co_await files.deleteObject(std::move(path));
    } catch (const BackendError &error) {
        // An earlier run may have deleted the file already, so NotFound lets the step be repeated.
        if (error.code() != int(BackendCode::NotFound))
            throw;
    }
}

} // namespace erasure
