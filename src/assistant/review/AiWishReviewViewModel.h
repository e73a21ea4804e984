#pragma once

#include "AiWishItemList.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <qcorotask.h>

#include <optional>

// The review of the weekly suggestions: the open ones as the server lists them, and one decision at
// a time, approve or reject. A suggestion leaves the list only once the server confirmed its
// decision. Loads are not guarded: a later answer overwrites an earlier one. Nothing is stored on
// the device. Main thread; one model per screen.
class AiWishReviewViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The open suggestions as last loaded; never null.
    Q_PROPERTY(AiWishItemList *items READ itemList CONSTANT)
    // A load is running; true from the start until the first load ends.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The id of the suggestion whose decision is in flight; empty for none.
    Q_PROPERTY(QString busyId READ busyIdText NOTIFY busyIdChanged)
    // The text of the last failure; empty for none.
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)

public:
    explicit AiWishReviewViewModel(QObject *parent = nullptr);

    AiWishItemList *itemList() { return &m_items; }
    const QList<AiWishItem> &items() const { return m_items.items(); }
    bool loading() const { return m_loading; }
    const std::optional<QString> &busyId() const { return m_busyId; }
    const std::optional<QString> &error() const { return m_error; }
    QString busyIdText() const { return m_busyId.value_or(QString()); }
    QString errorText() const { return m_error.value_or(QString()); }

    // Loads the list; a failure shows its text and keeps the previous list. Never throws.
    QCoro::Task<> refresh();
    // Sends the decision on `item`; does nothing while another decision is in flight. Never throws.
    QCoro::Task<> decide(AiWishItem item, bool approve);

    // For the screen.
    Q_INVOKABLE void startRefresh() { refresh(); }
    // The decision on the listed suggestion `id`; an id the list does not hold is ignored.
    Q_INVOKABLE void startDecide(const QString &id, bool approve);

Q_SIGNALS:
    void loadingChanged();
    void busyIdChanged();
    void errorChanged();

private:
    using Self = QPointer<AiWishReviewViewModel>;
    static QCoro::Task<> refreshOn(Self self);
    static QCoro::Task<> decideOn(Self self, AiWishItem item, bool approve);

    void setLoading(bool loading);
    void setBusyId(std::optional<QString> id);
    void setError(std::optional<QString> error);

    AiWishItemList m_items;
    bool m_loading = true;
    std::optional<QString> m_busyId;
    std::optional<QString> m_error;
};
