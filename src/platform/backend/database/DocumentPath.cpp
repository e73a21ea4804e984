/*
 * Turns text ids into checked addresses, and steps from one address to its parent or child. A path
 * object carries either a path text or a problem text, and an empty problem is what marks it
 * valid. Whole paths given as text are split and checked segment by segment, while a step down
 * checks just the new id, since the rest was checked before. A step from an invalid path hands its
 * problem on, so a chain of calls ends with the first thing that went wrong.
 */
#include "DocumentPath.h"

#include <QRandomGenerator>
#include <QStringList>

namespace {

QString noPath()
{
    return QStringLiteral("no path given");
}

QString idProblem(const QString &id)
{
    if (isValidPathId(id))
        return {};
    return QStringLiteral("invalid id in a path: \"%1\"").arg(id);
}

// The problem of a whole path given as text, or empty when every segment is a valid id and the count
// of segments is odd (a collection) or even (a document) as `wantDocument` says.
QString pathProblem(const QString &path, bool wantDocument)
{
    // Splitting an empty text would give one empty segment, and the problem would then speak of an
    // invalid id instead of a missing path.
    if (path.isEmpty())
        return noPath();
    // Empty parts are kept, so "/users", "users/" and "users//abc" each give an empty segment,
    // which idProblem refuses.
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        // Both texts go in with one arg() call, so a "%2" that happens to stand inside the quoted
        // id is not taken for a placeholder.
        if (const QString problem = idProblem(segment); !problem.isEmpty())
            return QStringLiteral("%1 (path \"%2\")").arg(problem, path);
    }
    // "users/abc" has two segments and is a document; "posts/1/comments" has three and is a
    // collection.
    const bool isDocument = segments.size() % 2 == 0;
    if (isDocument != wantDocument) {
        return wantDocument ? QStringLiteral("\"%1\" is not a document path").arg(path)
                            : QStringLiteral("\"%1\" is not a collection path").arg(path);
    }
    return {};
}

QString lastSegment(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole text: "posts" stays
    // "posts", while "users/abc" gives "abc".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

bool isValidPathId(const QString &id)
{
    // Valid UTF-16 only: an unpaired surrogate has no UTF-8 form, and the stored key is the id's UTF-8.
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..") && !id.contains(QLatin1Char('/'))
           && !id.contains(QChar(u'\0')) && QStringView(id).isValidUtf16();
}

DocumentPath::DocumentPath() : m_problem(noPath()) {}

// Takes the text as it is: the caller must have checked it. The default constructor sets a
// problem, which has to be cleared for the result to count as valid.
DocumentPath DocumentPath::valid(QString path)
{
    DocumentPath result;
    result.m_path = std::move(path);
    result.m_problem.clear();
    return result;
}

// `problem` must not be empty, or the result would pass for a valid path with no text.
DocumentPath DocumentPath::invalid(QString problem)
{
    DocumentPath result;
    result.m_problem = std::move(problem);
    return result;
}

DocumentPath::DocumentPath(const QString &collectionId, const QString &documentId)
    : DocumentPath(CollectionPath(collectionId).document(documentId))
{}

DocumentPath DocumentPath::parse(const QString &path)
{
    QString problem = pathProblem(path, true);
    return problem.isEmpty() ? valid(path) : invalid(std::move(problem));
}

QString DocumentPath::id() const
{
    return lastSegment(m_path);
}

CollectionPath DocumentPath::parent() const
{
    if (!isValid())
        return CollectionPath::invalid(m_problem);
    // A valid document path has at least two segments, so there is a slash to cut at:
    // "posts/1/comments/7" becomes "posts/1/comments".
    return CollectionPath::valid(m_path.left(m_path.lastIndexOf(QLatin1Char('/'))));
}

CollectionPath DocumentPath::collection(const QString &collectionId) const
{
    if (!isValid())
        return CollectionPath::invalid(m_problem);
    if (QString problem = idProblem(collectionId); !problem.isEmpty())
        return CollectionPath::invalid(std::move(problem));
    return CollectionPath::valid(m_path + QLatin1Char('/') + collectionId);
}

CollectionPath::CollectionPath() : m_problem(noPath()) {}

CollectionPath CollectionPath::valid(QString path)
{
    CollectionPath result;
    result.m_path = std::move(path);
    result.m_problem.clear();
    return result;
}

CollectionPath CollectionPath::invalid(QString problem)
{
    CollectionPath result;
    result.m_problem = std::move(problem);
    return result;
}

// Takes a single id: a text with a slash in it, such as "posts/1/comments", is refused here and
// has to go through parse().
CollectionPath::CollectionPath(const QString &collectionId)
{
    m_problem = idProblem(collectionId);
    if (m_problem.isEmpty())
        m_path = collectionId;
}

CollectionPath CollectionPath::parse(const QString &path)
{
    QString problem = pathProblem(path, false);
    return problem.isEmpty() ? valid(path) : invalid(std::move(problem));
}

QString CollectionPath::id() const
{
    return lastSegment(m_path);
}

DocumentPath CollectionPath::parent() const
{
    if (!isValid())
        return DocumentPath::invalid(m_problem);
    const qsizetype slash = m_path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return DocumentPath::invalid(QStringLiteral("\"%1\" is a top-level collection").arg(m_path));
    return DocumentPath::valid(m_path.left(slash));
}

DocumentPath CollectionPath::document(const QString &documentId) const
{
    if (!isValid())
        return DocumentPath::invalid(m_problem);
    if (QString problem = idProblem(documentId); !problem.isEmpty())
        return DocumentPath::invalid(std::move(problem));
    return DocumentPath::valid(m_path + QLatin1Char('/') + documentId);
}

// Does not look whether the id is already taken; it relies on chance, with 62 characters in 20
// places giving about 7e35 ids. On an invalid collection, document() returns that collection's
// problem.
DocumentPath CollectionPath::newDocument() const
{
    static const QLatin1String alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString id(20, Qt::Uninitialized);
    for (QChar &c : id)
        c = QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(alphabet.size()))]);
    return document(id);
}
