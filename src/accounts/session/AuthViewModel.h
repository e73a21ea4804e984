#pragma once

#include "AuthRepository.h"
#include "User.h"
#include "UsernameAvailability.h"

#include "core/Cancellation.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

// The one session object: the signed-in rider's live record, the published state of the account
// screens, the three ways of signing out and the account actions. Main thread only. Reached as
// Platform::current().shared<AuthViewModel>() in C++ and as the singleton AuthViewModel in QML
// (registered by AuthViewModelSingleton below, so QML gets the shared object, never a second one).
//
// No action fails towards its caller: every outcome lands in a published property. Texts that are
// "none" are empty.
class AuthViewModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

    // The signed-in rider's record as its document fields plus "uid"; empty while nobody is signed
    // in and while a gate (e-mail verification, Google profile completion) is open.
    Q_PROPERTY(QVariantMap currentUser READ currentUserData NOTIFY currentUserChanged)
    // Whether a rider's record is published.
    Q_PROPERTY(bool hasCurrentUser READ hasCurrentUser NOTIFY currentUserChanged)
    // A registration, sign-in or Google completion is running.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // The failure of the last registration, sign-in or Google completion; empty when none.
    Q_PROPERTY(QString errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)
    // True from creation until the start-up check has ended.
    Q_PROPERTY(bool isCheckingSession READ isCheckingSession NOTIFY isCheckingSessionChanged)
    // An account deletion is running.
    Q_PROPERTY(bool isDeletingAccount READ isDeletingAccount NOTIFY isDeletingAccountChanged)
    // A short result text for the own profile screens; empty when none. The toast clears it.
    Q_PROPERTY(QString toastMessage READ toastMessage WRITE setToastMessage NOTIFY toastMessageChanged)
    // What the sign-in screen tells the rider about the session that just ended without a sign-out of
    // theirs: that the account was deleted. Empty when there is nothing to tell; its toast clears it.
    Q_PROPERTY(QString signedOutNotice READ signedOutNotice WRITE setSignedOutNotice NOTIFY signedOutNoticeChanged)
    // The signed-in e-mail account has not confirmed its address yet.
    Q_PROPERTY(bool needsEmailVerification READ needsEmailVerification NOTIFY needsEmailVerificationChanged)
    // A first Google sign-in waits for its rider profile; closing the sheet writes false.
    Q_PROPERTY(bool needsGoogleProfileCompletion READ needsGoogleProfileCompletion WRITE
                   setNeedsGoogleProfileCompletion NOTIFY needsGoogleProfileCompletionChanged)
    // The Google account's profile name; empty when it has none.
    Q_PROPERTY(QString googleProfileName READ googleProfileName NOTIFY googleProfileNameChanged)
    Q_PROPERTY(UsernameAvailability usernameAvailability READ usernameAvailability NOTIFY usernameAvailabilityChanged)
    // The result of the verification gate's last action; empty when none.
    Q_PROPERTY(QString verificationMessage READ verificationMessage NOTIFY verificationMessageChanged)
    // The neutral confirmation of a password reset; empty until one was asked for. The reset sheet
    // clears it when it goes away.
    Q_PROPERTY(QString passwordResetMessage READ passwordResetMessage WRITE setPasswordResetMessage NOTIFY
                   passwordResetMessageChanged)

public:
    static constexpr qint64 usernameCheckDelayMs = 350;

    AuthViewModel();
    ~AuthViewModel() override;

    const std::optional<User> &currentUser() const { return m_currentUser; }
    QVariantMap currentUserData() const;
    bool hasCurrentUser() const { return m_currentUser.has_value(); }
    bool isLoading() const { return m_isLoading; }
    QString errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString &message);
    bool isCheckingSession() const { return m_isCheckingSession; }
    bool isDeletingAccount() const { return m_isDeletingAccount; }
    QString toastMessage() const { return m_toastMessage; }
    QString signedOutNotice() const { return m_signedOutNotice; }
    // The notice after the rider's own account was deleted, in the device's language.
    static QString accountDeletedNotice();
    void setSignedOutNotice(const QString &notice);
    void setToastMessage(const QString &message);
    bool needsEmailVerification() const { return m_needsEmailVerification; }
    bool needsGoogleProfileCompletion() const { return m_needsGoogleProfileCompletion; }
    void setNeedsGoogleProfileCompletion(bool needed);
    QString googleProfileName() const { return m_googleProfileName; }
    UsernameAvailability usernameAvailability() const { return m_usernameAvailability; }
    QString verificationMessage() const { return m_verificationMessage; }
    QString passwordResetMessage() const { return m_passwordResetMessage; }
    void setPasswordResetMessage(const QString &message);
    // Whether the record listener is attached.
    bool isListening() const;

    // Sign-out paths: each returns at once and finishes in a task (see signedOut()).
    Q_INVOKABLE void logout();
    Q_INVOKABLE void logoutFromVerificationGate();
    Q_INVOKABLE void cancelGoogleProfileCompletion();
    // Returns at once; the Google window and the sign-in continue in a task.
    Q_INVOKABLE void signInWithGoogle();

    // Account actions, awaitable from C++.
    QCoro::Task<> registerAccount(QString email, QString password, QString username, qint64 birthDateEpochDay,
                                  QList<VehicleCategory> vehicleCategories);
    QCoro::Task<> login(QString email, QString password);
    QCoro::Task<> completeGoogleProfile(QString username, qint64 birthDateEpochDay,
                                        QList<VehicleCategory> vehicleCategories);
    QCoro::Task<> resendVerificationEmail();
    QCoro::Task<> checkEmailVerifiedAndContinue();
    QCoro::Task<> sendPasswordReset(QString email);
    // Last text wins: a cancelled `token` ends the wait without a change, and the answer of a check
    // that a newer one replaced is dropped.
    QCoro::Task<> checkUsernameAvailability(QString text, CancellationToken token = {});
    // The failure's description when the backend refused the name (the editor shows it beside what
    // was typed); empty once the name is stored.
    QCoro::Task<QString> updateUsername(QString username);
    QCoro::Task<> updateBio(QString bio);
    QCoro::Task<> updateVehicleCategories(QList<VehicleCategory> categories);
    QCoro::Task<> updateAvatar(QByteArray jpegData);
    QCoro::Task<> updateBanner(QByteArray jpegData);
    QCoro::Task<> removeBanner();
    QCoro::Task<> deleteAccount();

    // The same actions for screens: each starts its task and returns at once.
    Q_INVOKABLE void startRegister(const QString &email, const QString &password, const QString &username,
                                   qint64 birthDateEpochDay, const QStringList &vehicleCategories);
    Q_INVOKABLE void startLogin(const QString &email, const QString &password);
    Q_INVOKABLE void startCompleteGoogleProfile(const QString &username, qint64 birthDateEpochDay,
                                                const QStringList &vehicleCategories);
    Q_INVOKABLE void startResendVerificationEmail();
    Q_INVOKABLE void startCheckEmailVerified();
    Q_INVOKABLE void startPasswordReset(const QString &email);
    // Cancels the running check and starts one for `text` (the screen calls it at every change).
    Q_INVOKABLE void startUsernameCheck(const QString &text);
    // Cancels the running check (the screen went away).
    Q_INVOKABLE void cancelUsernameCheck();
    Q_INVOKABLE void startUpdateBio(const QString &bio);
    Q_INVOKABLE void startUpdateVehicleCategories(const QStringList &vehicleCategories);
    Q_INVOKABLE void startUpdateAvatar(const QByteArray &jpegData);
    Q_INVOKABLE void startUpdateBanner(const QByteArray &jpegData);
    Q_INVOKABLE void startRemoveBanner();
    Q_INVOKABLE void startDeleteAccount();

Q_SIGNALS:
    void currentUserChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void isCheckingSessionChanged();
    void isDeletingAccountChanged();
    void toastMessageChanged();
    void signedOutNoticeChanged();
    void needsEmailVerificationChanged();
    void needsGoogleProfileCompletionChanged();
    void googleProfileNameChanged();
    void usernameAvailabilityChanged();
    void verificationMessageChanged();
    void passwordResetMessageChanged();
    // A sign-out path has finished.
    void signedOut();

private:
    QCoro::Task<> bootstrap();
    void attachListenerIfNeeded();
    void removeListener();
    void onListenerRecord(User user);
    QCoro::Task<> vetListenerRecord(User user);
    QCoro::Task<> syncFcmTokenIfNeeded();
    QCoro::Task<> saveFcmToken(QString token);
    void observeFcmTokenRefresh();
    QCoro::Task<> publishRecord(User user);
    // Runs a sign-in or registration with the loading flag and error text, then either raises the
    // verification gate or publishes the record.
    QCoro::Task<> enterSession(std::function<QCoro::Task<User>()> signIn);
    // Applies `change` to the published record when it still belongs to `uid`; true when applied.
    bool patchCurrentUser(const QString &uid, const std::function<void(User &)> &change);
    QCoro::Task<> runLogout();
    QCoro::Task<> runLogoutFromVerificationGate();
    QCoro::Task<> runCancelGoogleProfileCompletion();
    QCoro::Task<> runSignInWithGoogle();

    void setCurrentUser(std::optional<User> user);
    void setLoading(bool loading);
    void setCheckingSession(bool checking);
    void setDeletingAccount(bool deleting);
    void setNeedsEmailVerification(bool needed);
    void setGoogleProfileName(const QString &name);
    void setUsernameAvailability(UsernameAvailability availability);
    void setVerificationMessage(const QString &message);
    // Ends the session's local state; records and answers of the ended session are dropped.
    void endSession();

    AuthRepository m_repository;
    std::optional<User> m_currentUser;
    bool m_isLoading = false;
    QString m_errorMessage;
    bool m_isCheckingSession = true;
    bool m_isDeletingAccount = false;
    QString m_toastMessage;
    QString m_signedOutNotice;
    bool m_needsEmailVerification = false;
    bool m_needsGoogleProfileCompletion = false;
    QString m_googleProfileName;
    UsernameAvailability m_usernameAvailability = UsernameAvailability::Idle;
    QString m_verificationMessage;
    QString m_passwordResetMessage;
    std::optional<ListenerRegistration> m_userListener;
    QUuid m_usernameCheckRequestID;
    CancellationSource m_usernameCheckSource;
    // Counts ended sessions, so that a record vetted across a sign-out is not published.
    quint64 m_sessionGeneration = 0;
};

// Makes QML's singleton AuthViewModel the platform's shared session object.
struct AuthViewModelSingleton
{
    Q_GADGET
    QML_FOREIGN(AuthViewModel)
    QML_NAMED_ELEMENT(AuthViewModel)
    QML_SINGLETON

public:
    // The shared instance, owned by the platform (not by the QML engine).
    static AuthViewModel *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
};
