/*
 * Turns the rider's live chat list into contacts that can be invited, keeps the chosen uids and
 * runs one group creation at a time. Deliveries of the listener replace the contacts but leave the
 * selection as it is. A creation sends the selection as it stands at that moment and ends in
 * either a group id or an error text, with the busy flag raised meanwhile.
 */
#include "GroupCreateViewModel.h"

#include "repository/ChatErrors.h"
#include "repository/ChatGroupRepository.h"
#include "repository/ChatRepository.h"

#include <QPointer>

GroupCreateViewModel::GroupCreateViewModel(QObject *parent) : QObject(parent)
{
}

GroupCreateViewModel::~GroupCreateViewModel() = default;

void GroupCreateViewModel::start()
{
    if (m_listener)
        return;
    const QString me = ChatRepository::signedInUid();
    // A delivery may come after the model is gone; the guarded pointer is then null and the
    // callback returns early.
    QPointer<GroupCreateViewModel> self(this);
    auto apply = [self, me](const QList<Conversation> &conversations) {
        if (!self)
            return;
        QList<ChatParticipant> contacts;
        for (const Conversation &conversation : conversations) {
            // A chat without a status field is read as "pending", so it yields no contact.
            if (conversation.status == QLatin1String("accepted"))
                contacts.append(conversation.other(me));
        }
        self->m_contacts = contacts;
        Q_EMIT self->contactsChanged();
    };
    m_listener = ChatRepository().observeConversations(apply, [](const BackendError &) {});
}

void GroupCreateViewModel::stop()
{
    m_listener.reset();
}

void GroupCreateViewModel::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void GroupCreateViewModel::toggle(const QString &uid)
{
    // remove() tells whether the uid was chosen, so one call decides between dropping and adding
    // it.
    if (!m_selected.remove(uid))
        m_selected.insert(uid);
    Q_EMIT selectedChanged();
}

QVariantList GroupCreateViewModel::contactList() const
{
    QVariantList list;
    for (const ChatParticipant &contact : m_contacts) {
        list.append(QVariantMap{{QStringLiteral("uid"), contact.uid},
                                {QStringLiteral("username"), contact.username},
                                {QStringLiteral("avatarUrl"), contact.avatarUrl.value_or(QString())},
                                {QStringLiteral("isVerified"), contact.isVerified}});
    }
    return list;
}

QStringList GroupCreateViewModel::selectedList() const
{
    // A QSet has no stable order; sorting gives equal selections equal lists.
    QStringList list(m_selected.cbegin(), m_selected.cend());
    list.sort();
    return list;
}

void GroupCreateViewModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void GroupCreateViewModel::create(const QString &name)
{
    // The task is dropped here: it starts at once, and its outcome arrives through the properties.
    createGroup(name);
}

QCoro::Task<> GroupCreateViewModel::createGroup(QString name)
{
    if (m_busy)
        co_return;
    QPointer<GroupCreateViewModel> self(this);
    setBusy(true);
    QString id;
    std::exception_ptr failure;
    try {
        id = co_await ChatGroupRepository().createGroup(name, selectedList());
    } catch (...) {
        failure = std::current_exception();
    }
    // The model can be destroyed during the await, so this check comes before any member is
    // touched.
    if (!self)
        co_return;
    if (failure) {
        // Emitted even for the same text, so a repeated failure shows its toast again.
        m_error = describeGroupCreationFailure(failure);
        Q_EMIT errorChanged();
    } else {
        m_createdGroupId = id;
        Q_EMIT createdGroupIdChanged();
    }
    // Lowered last, so a handler of busyChanged already finds the new id or error.
    setBusy(false);
}

#include "moc_GroupCreateViewModel.cpp"
