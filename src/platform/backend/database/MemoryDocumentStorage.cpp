/*
 * Keeps documents in nested hash tables for as long as the object lives, and supplies the
 * DocumentStorage defaults that this storage leaves in place. Those defaults make compact do
 * nothing and let the ordered and indexed scans return false without calling their visitor, while
 * readById goes through read.
 */
#include "DocumentStorage.h"

#include <QHash>

namespace {

class MemoryDocumentStorage final : public DocumentStorage
{
public:
    std::optional<QVariantMap> read(const DocumentPath &path) override
    {
        const auto collection = m_collections.constFind(path.parent().toString());
        if (collection == m_collections.cend())
            return std::nullopt;
        const auto document = collection->constFind(path.id());
        if (document == collection->cend())
            return std::nullopt;
        return *document;
    }

    // Visits in hash order, which is unspecified. The visitor gets references into the live table,
    // so it must not change this storage during the walk.
    void forEach(const CollectionPath &collection, const Visitor &visit) override
    {
        const auto found = m_collections.constFind(collection.toString());
        if (found == m_collections.cend())
            return;
        for (auto it = found->cbegin(); it != found->cend(); ++it)
            visit(it.key(), it.value());
    }

    // Keeps the rule that no collection entry is empty: inserting creates the entry when needed,
    // and removing the last document erases it. Removal uses find because operator[] would create
    // an entry for an unknown collection. Deleting a missing document has no effect.
    void apply(const QList<Change> &changes) override
    {
        for (const Change &change : changes) {
            const QString collection = change.path.parent().toString();
            if (change.data) {
                m_collections[collection].insert(change.path.id(), *change.data);
            } else if (auto found = m_collections.find(collection); found != m_collections.end()) {
                found->remove(change.path.id());
                if (found->isEmpty())
                    m_collections.erase(found);
            }
        }
    }

private:
    // Documents by collection path, then by id.
    QHash<QString, QHash<QString, QVariantMap>> m_collections;
};

} // namespace

std::unique_ptr<DocumentStorage> makeMemoryDocumentStorage()
{
    return std::make_unique<MemoryDocumentStorage>();
}

std::optional<QVariantMap> DocumentStorage::readById(const CollectionPath &collection, const QString &id)
{
    return read(collection.document(id));
}

void DocumentStorage::compact()
{
}

bool DocumentStorage::scanInIdOrder(const CollectionPath &, bool, const OrderedVisitor &)
{
    return false;
}

bool DocumentStorage::scanIndex(const CollectionPath &, const QStringList &, bool, const IndexRange &,
                                const IndexVisitor &)
{
    return false;
}

bool DocumentStorage::scanCompound(const CollectionPath &, const QStringList &, const std::vector<std::string> &,
                                   const QStringList &, bool, const IndexRange &, const IndexVisitor &)
{
    return false;
}
