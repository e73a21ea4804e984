#pragma once

#include "NewProfileForm.h"

#include <qcorotask.h>

// The Google profile completion's entries and actions. It may be sent while the username was
// reported available and at least one vehicle category is chosen.
class GoogleProfileForm : public NewProfileForm
{
    Q_OBJECT
    QML_ELEMENT

    // The offer to take over the Google account's name: shown while that name is known and the
    // username field is empty.
    Q_PROPERTY(bool offersGoogleName READ offersGoogleName NOTIFY offersGoogleNameChanged)

public:
    explicit GoogleProfileForm(QObject *parent = nullptr);

    bool offersGoogleName() const;
    bool canSubmit() const override;

    // Puts the Google account's name into the username field exactly as Google gave it.
    Q_INVOKABLE void adoptGoogleName();
    // Creates the profile when the form may be sent and no request runs; finished() follows when the
    // rider's record was published.
    Q_INVOKABLE void submit();
    // Gives up the Google sign-in (the session signs out) and says finished() at once.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void offersGoogleNameChanged();

private:
    QCoro::Task<> complete(QString username, qint64 birthDateEpochDay, QStringList categories);
};
