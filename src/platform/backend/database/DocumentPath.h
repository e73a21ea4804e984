#pragma once

#include <QHashFunctions>
#include <QString>

class CollectionPath;
class DocumentPath;

// Whether `id` may stand as one segment of a path: not empty, not "." or "..", without "/", without
// NUL, and valid Unicode (no unpaired surrogate). Ids that come from riders or servers pass this before they become part of a path.
bool isValidPathId(const QString &id);

// The address of one document: collection ids and document ids alternate, as in "users/{uid}" or
// "posts/{id}/comments/{cid}". A path is built only from checked ids; one bad id makes the whole
// path invalid, and the database refuses an invalid path with InvalidArgument before it stores or
// reads anything.
class DocumentPath
{
public:
    // Invalid: addresses nothing.
    DocumentPath();
    // The document `documentId` of the top-level collection `collectionId`.
    DocumentPath(const QString &collectionId, const QString &documentId);
    // Splits `path` at "/" and checks every segment; an odd number of segments is invalid.
    static DocumentPath parse(const QString &path);

    bool isValid() const { return m_problem.isEmpty(); }
    // Why the path is invalid; empty when it is valid.
    const QString &problem() const { return m_problem; }
    // The whole path, "users/abc"; empty when invalid.
    const QString &toString() const { return m_path; }
    // The last segment: the document id.
    QString id() const;
    // The collection that holds the document.
    CollectionPath parent() const;
    // The sub-collection `collectionId` below the document.
    CollectionPath collection(const QString &collectionId) const;

    friend bool operator==(const DocumentPath &, const DocumentPath &) = default;

private:
    friend class CollectionPath;
    static DocumentPath valid(QString path);
    static DocumentPath invalid(QString problem);

    QString m_path;
    QString m_problem;
};

// The address of a collection: "posts" or "posts/{id}/comments".
class CollectionPath
{
public:
    // Invalid: addresses nothing.
    CollectionPath();
    // The top-level collection `collectionId`.
    explicit CollectionPath(const QString &collectionId);
    // Splits `path` at "/" and checks every segment; an even number of segments is invalid.
    static CollectionPath parse(const QString &path);

    bool isValid() const { return m_problem.isEmpty(); }
    const QString &problem() const { return m_problem; }
    const QString &toString() const { return m_path; }
    // The last segment: the collection id.
    QString id() const;
    // The document a sub-collection hangs below; invalid for a top-level collection.
    DocumentPath parent() const;
    // The document `documentId` in this collection.
    DocumentPath document(const QString &documentId) const;
    // A document with a fresh random id of 20 letters and digits, as the hosted database makes them.
    DocumentPath newDocument() const;

    friend bool operator==(const CollectionPath &, const CollectionPath &) = default;

private:
    friend class DocumentPath;
    static CollectionPath valid(QString path);
    static CollectionPath invalid(QString problem);

    QString m_path;
    QString m_problem;
};

inline size_t qHash(const DocumentPath &path, size_t seed = 0)
{
    return qHash(path.toString(), seed);
}

inline size_t qHash(const CollectionPath &path, size_t seed = 0)
{
    return qHash(path.toString(), seed);
}
