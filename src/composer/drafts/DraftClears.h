#pragma once

#include <QObject>
#include <QString>

// Tells whoever shows an account's draft that it was cleared (published, or its account deleted),
// so that nothing goes on showing files that are gone. One per platform
// (Platform::current().shared<DraftClears>()). Main thread.
class DraftClears : public QObject
{
    Q_OBJECT

public:
    static DraftClears &current();

Q_SIGNALS:
    // The draft of `uid` was cleared at `version` (ComposerDraft::version() just before the clear).
    // Sent once the removal is asked for: a read asked from here on finds nothing of the draft.
    void cleared(const QString &uid, quint64 version);
};
