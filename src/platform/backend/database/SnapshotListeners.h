#pragma once

#include "backend/DocumentDatabase.h"
#include "CompiledQuery.h"
#include "DocumentStorage.h"

#include <QList>

#include <memory>
#include <optional>

// The listeners of the local database: what each one saw last, and the queue of deliveries. After
// every commit it works out which listeners see a change (applying the changed documents to a query's
// last result where that suffices) and queues their snapshots on the event loop, one event per
// commit, so nothing is called inside the write.
class SnapshotListeners
{
public:
    // One document as a commit changed it.
    struct Change
    {
        DocumentPath path;
        std::optional<QVariantMap> before;
        std::optional<QVariantMap> after;
    };

    explicit SnapshotListeners(DocumentStorage &storage);
    // Stops every delivery, also those already queued.
    ~SnapshotListeners();
    SnapshotListeners(const SnapshotListeners &) = delete;
    SnapshotListeners &operator=(const SnapshotListeners &) = delete;

    // Attaches a listener and queues its first snapshot, or only `refusal` when it is given.
    ListenerRegistration addDocumentListener(const DocumentPath &path, DocumentListener listener,
                                             std::optional<BackendError> refusal);
    ListenerRegistration addQueryListener(const Query &query, QueryListener listener,
                                          std::optional<BackendError> refusal);

    // Queues a snapshot for every listener whose view `changes` altered.
    void committed(const QList<Change> &changes);
    // Ends every listener whose document path (or query collection path) matches `pathPattern` with
    // an error of `code`, as when the backend revokes access.
    void fail(const QString &pathPattern, BackendCode code);

private:
    struct DocumentWatch;
    struct QueryWatch;
    struct Registry;
    using Delivery = std::function<void()>;

    template <typename Watch>
    static ListenerRegistration registrationFor(std::weak_ptr<Registry> registry, QString key,
                                                std::shared_ptr<Watch> watch);

    static Delivery documentDelivery(std::shared_ptr<DocumentWatch> watch, DocumentSnapshot snapshot,
                                     std::optional<BackendError> error);
    static Delivery queryDelivery(std::shared_ptr<QueryWatch> watch, QuerySnapshot snapshot,
                                  std::optional<BackendError> error);
    void post(QList<Delivery> deliveries);
    std::optional<Delivery> refreshed(const std::shared_ptr<QueryWatch> &watch,
                                      const QList<CompiledQuery::Changed> &changes);

    DocumentStorage &m_storage;
    std::shared_ptr<Registry> m_registry;
};
