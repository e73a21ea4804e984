#pragma once

#include "BackendError.h"
#include "database/DocumentPath.h"
#include "database/ListenerRegistration.h"
#include "database/Query.h"
#include "database/Snapshots.h"
#include "database/WriteBatch.h"

#include <QVariantMap>
#include <qcorotask.h>

#include <functional>
#include <optional>

// Listener callbacks get the snapshot, or an error (with an empty snapshot) after which the listener
// gets nothing more.
using DocumentListener = std::function<void(const DocumentSnapshot &, const std::optional<BackendError> &)>;
using QueryListener = std::function<void(const QuerySnapshot &, const std::optional<BackendError> &)>;

// The hosted document database as the app sees it: documents addressed by path, queries, write
// batches and snapshot listeners. Values follow backend/FieldValue.h; data given to a write may hold
// FieldValue sentinels (server time, increment, array union and removal, field deletion).
//
// Every operation fails with a BackendError of ErrorDomain::database whose code is a BackendCode:
// InvalidArgument for an invalid path, value or query, NotFound for an update of a missing document,
// AlreadyExists for a create of an existing one, DataLoss for a stored record that cannot be read,
// PermissionDenied, Unavailable or DeadlineExceeded when the backend refuses or cannot be reached.
//
// Listeners are called on the main thread from the event loop, never inside the call that attached
// them or inside a write: first with the current state, then once for every committed write that
// changes what they see (a document listener gets exists == false after a deletion; a query listener
// is called only when its result changed).
class DocumentDatabase
{
public:
    virtual ~DocumentDatabase() = default;

    virtual QCoro::Task<DocumentSnapshot> getDocument(DocumentPath path) = 0;
    virtual QCoro::Task<QuerySnapshot> getDocuments(Query query) = 0;

    virtual QCoro::Task<> set(DocumentPath path, QVariantMap data, SetMode mode = SetMode::Overwrite) = 0;
    // Keys are dotted field paths ("readAt.<uid>"); fails with NotFound when the document is missing.
    virtual QCoro::Task<> update(DocumentPath path, QVariantMap fields) = 0;
    // Removing a missing document succeeds.
    virtual QCoro::Task<> deleteDocument(DocumentPath path) = 0;
    // All writes of the batch or none.
    virtual QCoro::Task<> commit(WriteBatch batch) = 0;

    [[nodiscard]] virtual ListenerRegistration addSnapshotListener(DocumentPath path, DocumentListener listener) = 0;
    [[nodiscard]] virtual ListenerRegistration addSnapshotListener(Query query, QueryListener listener) = 0;
};
