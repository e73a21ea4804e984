#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AuthViewModel;

// What a new rider profile needs beyond the account: the wanted username with its live check, the
// vehicle categories and the birth date. The registration and the Google profile completion build on
// it; each sheet makes a fresh one, so nothing typed survives closing the sheet.
//
// The username check follows the field: it starts when the form is complete (the sheet appears,
// with the empty name, so an old hint from an earlier sheet goes away) and restarts at every change
// of the name; the form's end cancels the running one.
class NewProfileForm : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    QML_UNCREATABLE("A sheet makes a RegistrationForm or a GoogleProfileForm.")

    // The username as typed; checked and sent exactly so (the session normalises it).
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    // Raw values of the chosen vehicle categories, in the categories' fixed order; empty when none.
    Q_PROPERTY(QStringList selectedCategories READ selectedCategories WRITE setSelectedCategories NOTIFY
                   selectedCategoriesChanged)
    // The chosen birth date, never after `latestBirthDate`.
    Q_PROPERTY(QDateTime birthDate READ birthDate WRITE setBirthDate NOTIFY birthDateChanged)
    // The moment the form was made: the latest birth date the picker offers.
    Q_PROPERTY(QDateTime latestBirthDate READ latestBirthDate CONSTANT)
    // The birth date as the device language writes it.
    Q_PROPERTY(QString birthDateText READ birthDateText NOTIFY birthDateChanged)
    // The form may be sent (each form says when).
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)

public:
    explicit NewProfileForm(QObject *parent = nullptr);
    ~NewProfileForm() override;

    void classBegin() override {}
    void componentComplete() override;

    QString username() const { return m_username; }
    void setUsername(const QString &username);
    QStringList selectedCategories() const { return m_selectedCategories; }
    void setSelectedCategories(const QStringList &categories);
    QDateTime birthDate() const { return m_birthDate; }
    void setBirthDate(const QDateTime &birthDate);
    QDateTime latestBirthDate() const { return m_latestBirthDate; }
    QString birthDateText() const;
    virtual bool canSubmit() const { return false; }

    // Moves the birth date to that calendar day; a day that does not exist changes nothing.
    Q_INVOKABLE void setBirthDay(int year, int month, int day);
    // The birth date as whole days since 1970 (UTC), as the profile stores it.
    qint64 birthDateEpochDay() const;

Q_SIGNALS:
    void usernameChanged();
    void selectedCategoriesChanged();
    void birthDateChanged();
    void canSubmitChanged();
    // The work of the sheet is done: it may close.
    void finished();

protected:
    // The shared session object; null once the platform that made it is gone.
    AuthViewModel *session() const { return m_session; }

private:
    QPointer<AuthViewModel> m_session;
    QString m_username;
    QStringList m_selectedCategories;
    QDateTime m_latestBirthDate;
    QDateTime m_birthDate;
    bool m_checking = false;
};
