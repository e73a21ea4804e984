#pragma once

#include "LocalMailbox.h"

#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <qcorotask.h>

#include <memory>

class AccountErasure;
class Clock;
class DocumentDatabase;
class FileStorage;
class LocalAuth;
class LocalFunctions;

// What the embedded backend's account functions need beyond the clients.
struct LocalAccountOptions
{
    // The folder that receives the account mails (verification, password reset); empty writes none.
    QString mailFolder;
    // Called with one line per mail (the app prints it); may be empty.
    LocalMailbox::Announce announce;
    // The version of the legal documents a rider must have accepted.
    QString legalVersion = QStringLiteral("local-1");
    // The legal endpoint ("https://host/quillmereLegal"); empty gives no document addresses.
    QString legalBaseUrl;
    // What the subsystems erase of a deleted rider; "deleteAccount" runs it before the record and
    // the login go. Null erases nothing beyond the accounts' own data.
    std::shared_ptr<const AccountErasure> erasure;
    // The file store of the avatar and banner pictures, which a deletion removes; null leaves files
    // alone. Must outlive the handlers.
    FileStorage *files = nullptr;
};

// Registers the server functions that accounts and legal consent call ("checkUsernameAvailability",
// "createUserProfile", "resendVerificationEmail", "sendPasswordResetEmail", "updateUsername",
// "deleteAccount", "getLegalConsent", "acceptLegalTerms", "setEmailUpdates") on the embedded
// backend, working on its accounts and documents. The clients and the clock must outlive the
// handlers.
void registerLocalAccountFunctions(LocalFunctions &functions, LocalAuth &auth, DocumentDatabase &database,
                                   Clock &clock, LocalAccountOptions options = {});

// The scheme and host of the links in local verification mails.
inline const QString localVerificationLinkPrefix = QStringLiteral("quillmere-local://verify-email");

// Confirms the address behind a link of a local verification mail: true when the link is one and
// its code is the one last sent to that account (the code is then used up).
QCoro::Task<bool> confirmLocalVerificationLink(QUrl link, LocalAuth &auth, DocumentDatabase &database);

// The scheme and host of the links in local password reset mails, and how long such a link works.
inline const QString localPasswordResetLinkPrefix = QStringLiteral("quillmere-local://reset-password");
constexpr qint64 localPasswordResetLinkLifetimeMs = 3'600'000;

// The address of the account a password reset link may reset: the link is one, its code is the one
// last sent and it has not expired. Empty otherwise.
QCoro::Task<QString> localPasswordResetAddress(QUrl link, LocalAuth &auth, DocumentDatabase &database, Clock &clock);

enum class PasswordResetOutcome { Reset, InvalidLink, WeakPassword };

// Sets the new password of the account behind a valid reset link; the link is then used up. A
// password shorter than the sign-in allows leaves the link valid.
QCoro::Task<PasswordResetOutcome> resetLocalPassword(QUrl link, QString password, LocalAuth &auth,
                                                     DocumentDatabase &database, Clock &clock);
