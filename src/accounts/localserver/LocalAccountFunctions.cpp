/*
 * Answers the account and consent calls of the embedded backend from local accounts, documents and
 * a mail folder, and redeems the links it mails. registerLocalAccountFunctions binds every handler
 * to one shared Server; the refusals a handler throws itself come before its first write. A mailed
 * link carries a uid and a one-time code whose copy lies in a document keyed by that uid.
 * confirmLink and resetPassword compare the two, change the account and then delete the document.
 * The coroutines behind the handlers take their arguments by value, so that these last while a
 * call waits for the database.
 */
#include "LocalAccountFunctions.h"

#include "User.h"
#include "UsernameRules.h"

#include "backend/DocumentDatabase.h"
#include "backend/FileStorage.h"
#include "backend/local/AccountErasure.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/RandomText.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"

#include <QUrlQuery>

#include <memory>
#include <optional>

namespace {

// State shared by all handlers through a shared_ptr to const. The raw pointers are borrowed;
// erasure and files may be null, which deleteAccount tests. The fields are filled by position in
// registerLocalAccountFunctions, so their order here matters.
struct Server
{
    LocalAuth *auth = nullptr;
    DocumentDatabase *database = nullptr;
    Clock *clock = nullptr;
    LocalMailbox mailbox;
    QString legalVersion;
    QString legalBaseUrl;
    std::shared_ptr<const AccountErasure> erasure;
    FileStorage *files = nullptr;
};

using ServerPtr = std::shared_ptr<const Server>;

// How long a username stays before the server accepts another change.
constexpr qint64 usernameChangeIntervalMs = 14LL * 24 * 60 * 60 * 1000;

DocumentPath userPath(const QString &uid)
{
    return DocumentPath(QStringLiteral("users"), uid);
}

// Keyed by uid and not by code: a second mail overwrites the first code, so just the latest link
// still matches in confirmLink.
DocumentPath codePath(const QString &uid)
{
    return DocumentPath(QStringLiteral("localVerificationCodes"), uid);
}

// Kept apart from codePath, so that asking for a password reset leaves a pending address
// confirmation usable.
DocumentPath resetCodePath(const QString &uid)
{
    return DocumentPath(QStringLiteral("localPasswordResetCodes"), uid);
}

// Consent lies outside the profile, so it can be read and written before a profile exists;
// deleteAccount has to remove it separately.
DocumentPath consentPath(const QString &uid)
{
    return DocumentPath(QStringLiteral("legalConsents"), uid);
}

// The username as the server accepts it, or a refusal.
QString requireUsername(const QVariantMap &request)
{
    // A missing name is treated as an empty one and meets the same form check. The check runs on
    // the normalized text, which is also what the callers store.
    const QString username = normalizeUsername(str(request, QStringLiteral("username")).value_or(QString()));
    if (!hasUsernameForm(username))
        throw refuse(BackendCode::InvalidArgument,
                     QStringLiteral("3–24 Zeichen: Buchstaben, Zahlen, Punkt oder Unterstrich."));
    return username;
}

// Whether a rider other than `uid` holds the name (letter case ignored).
QCoro::Task<bool> nameHeldByOther(ServerPtr server, QString username, QString uid)
{
    // Searches usernameLower, which createUserProfile and updateUsername store beside the name; a
    // writer that left it out would make its name invisible here.
    const QuerySnapshot holders = co_await server->database->getDocuments(
        Query(CollectionPath(QStringLiteral("users")))
            .where(QStringLiteral("usernameLower"), Query::Op::Equal, usernameLowerForm(username)));
    for (const DocumentSnapshot &holder : holders.documents) {
        // The rider's own document does not count, so u1 holding "Mara" may change to "MARA",
        // while u2 asking for either gets true.
        if (holder.id != uid)
            co_return true;
    }
    co_return false;
}

// A link that holds the account and a one-time code, as the hosted backend's mails do.
QString mailLink(const QString &prefix, const QString &uid, const QString &code)
{
    // A uid u1 and a code abc give the query uid=u1&code=abc behind the prefix. Full encoding
    // leaves no blanks in the result, which lets LocalLinkConsole cut the link out of a line at
    // the first blank.
    QUrl link(prefix);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("uid"), uid);
    query.addQueryItem(QStringLiteral("code"), code);
    link.setQuery(query);
    return link.toString(QUrl::FullyEncoded);
}

// The document that confirmLink and resetAccount compare a link against. The sending time matters
// for reset links alone; confirmLink does not look at it, so verification links do not expire.
QVariantMap sentCode(const QString &code, const QString &email, qint64 nowMs)
{
    return {{QStringLiteral("code"), code}, {QStringLiteral("email"), email}, {QStringLiteral("sentAtEpochMillis"), nowMs}};
}

// Stores a fresh one-time code for the account under `codeAt` and mails the link that carries it.
QCoro::Task<> sendCodeMail(ServerPtr server, DocumentPath codeAt, QString linkPrefix, QString uid, QString email,
                           QString kind, QString body)
{
    const QString code = randomAlphanumeric(32);
    // Stored before the mail goes out: if this throws, no link is delivered that could not match.
    // The new document replaces the previous one, which ends an earlier link of the same kind.
    co_await server->database->set(codeAt, sentCode(code, email, server->clock->nowMs()));
    const QString address = mailLink(linkPrefix, uid, code);
    server->mailbox.deliver(email, kind, body.arg(address), address);
}

// Does not test whether the address still needs confirming; the callers do that first.
QCoro::Task<> sendVerificationMail(ServerPtr server, QString uid, QString email)
{
    co_await sendCodeMail(server, codePath(uid), localVerificationLinkPrefix, uid, email, QStringLiteral("verify"),
                          QStringLiteral("Bitte bestätige deine E-Mail-Adresse für Quillmere mit diesem Link:\n"
                                         "Please confirm your email address for Quillmere with this link:\n\n%1\n"));
}

// Needs no signed-in caller, and a rider's own name counts as available. The answer reserves
// nothing, so createUserProfile and updateUsername ask again before they write.
QCoro::Task<QVariant> checkUsernameAvailability(ServerPtr server, QVariantMap request, CallContext context)
{
    const QString username = requireUsername(request);
    const bool held = co_await nameHeldByOther(server, username, context.uid);
    QVariantMap answer;
    answer.insert(QStringLiteral("available"), !held);
    co_return answer;
}

// Turns an existing login into a profile. Account, name form and age are checked before the two
// database reads, and the write comes last, so a refusal leaves nothing behind. The e-mail address
// and picture are taken from the login, not from the request.
QCoro::Task<QVariant> createUserProfile(ServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const std::optional<AuthAccount> account = server->auth->account(uid);
    if (!account)
        throw refuse(BackendCode::Unauthenticated, QStringLiteral("Konto nicht gefunden."));
    const QString username = requireUsername(request);
    const qint64 birthDay = int64(request, QStringLiteral("birthDateEpochDay"));
    // The age is judged by the server's clock, so the device's clock has no influence on it. No
    // age mode means no registration.
    const std::optional<AgeMode> ageMode = ageModeForBirthDay(birthDay, server->clock->nowMs());
    if (!ageMode)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Registrierung erst ab 12 Jahren möglich."));
    // Refused rather than overwritten, because the set() below would replace the whole document,
    // including the time of the last username change.
    if ((co_await server->database->getDocument(userPath(uid))).exists)
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Das Profil existiert bereits."));
    if (co_await nameHeldByOther(server, username, uid))
        throw refuse(BackendCode::AlreadyExists, QStringLiteral("Dieser Nutzername ist bereits vergeben."));

    NewUserFields fields;
    fields.uid = uid;
    fields.username = username;
    fields.usernameLower = usernameLowerForm(username);
    fields.email = account->email;
    fields.birthDateEpochDay = birthDay;
    fields.ageMode = *ageMode;
    fields.vehicleCategories = VehicleCategory::readList(request.value(QStringLiteral("vehicleCategories")));
    if (!account->photoUrl.isEmpty())
        fields.avatarUrl = account->photoUrl.toString(QUrl::FullyEncoded);
    fields.createdAtEpochMillis = server->clock->nowMs();
    User user = makeRegisteredUser(fields);
    // Display name and username start out equal; updateUsername later changes the username and
    // leaves this one as it is.
    user.displayName = username;
    QVariantMap document = user.asFirestoreData();
    document.insert(QStringLiteral("language"), str(request, QStringLiteral("language")).value_or(QStringLiteral("en")));
    co_await server->database->set(userPath(uid), document);

    // Mailed after the profile is stored: should this fail, the profile is there and
    // resendVerificationEmail can send another link. An account without the password provider gets
    // no mail here.
    if (account->providerIds.contains(AuthProvider::password) && !account->emailVerified)
        co_await sendVerificationMail(server, uid, account->email);
    co_return QVariantMap();
}

// Gives the same empty answer whether or not a mail went out, so a confirmed or missing address is
// no error. Unlike createUserProfile it does not ask for the password provider.
QCoro::Task<QVariant> resendVerificationEmail(ServerPtr server, QVariantMap request, CallContext context)
{
    Q_UNUSED(request);
    const QString uid = requireCaller(context);
    const std::optional<AuthAccount> account = server->auth->account(uid);
    if (account && !account->emailVerified && !account->email.isEmpty())
        co_await sendVerificationMail(server, uid, account->email);
    co_return QVariantMap();
}

QCoro::Task<QVariant> sendPasswordResetEmail(ServerPtr server, QVariantMap request, CallContext context)
{
    Q_UNUSED(context);
    const QString email = str(request, QStringLiteral("email")).value_or(QString()).trimmed();
    // The answer is the same whether or not an account exists.
    const QString uid = email.isEmpty() ? QString() : server->auth->uidForEmail(email.toLower());
    if (uid.isEmpty())
        co_return QVariantMap();
    // Path and prefix belong together: resetAccount accepts links of this prefix and looks their
    // code up there. The mail text promises one hour, which localPasswordResetLinkLifetimeMs
    // enforces, so the two have to change together.
    co_await sendCodeMail(
        server, resetCodePath(uid), localPasswordResetLinkPrefix, uid, email, QStringLiteral("password-reset"),
        QStringLiteral("Mit diesem Link setzt du dein Quillmere-Passwort zurück. Füge ihn in das Terminal ein, in dem "
                       "Quillmere läuft; dort wirst du nach dem neuen Passwort gefragt. Der Link gilt eine Stunde.\n"
                       "Use this link to reset your Quillmere password. Paste it into the terminal where Quillmere "
                       "runs; it asks for the new password there. The link is valid for one hour.\n\n%1\n"));
    co_return QVariantMap();
}

// A taken name is reported before the waiting period is looked at, so a rider who is too early and
// asks for a taken name hears that it is taken.
QCoro::Task<QVariant> updateUsername(ServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QString username = requireUsername(request);
    const DocumentSnapshot stored = co_await server->database->getDocument(userPath(uid));
    if (!stored.exists)
        throw refuse(BackendCode::NotFound, QStringLiteral("Nutzerprofil nicht gefunden."));
    if (co_await nameHeldByOther(server, username, uid))
        throw refuse(BackendCode::AlreadyExists, QStringLiteral("Dieser Nutzername ist bereits vergeben."));
    // The 14 days run on the server's clock from the change it recorded: a device with its clock
    // set forward cannot shorten them.
    const qint64 now = server->clock->nowMs();
    // A missing time or one below 1 counts as no earlier change and passes at once. Otherwise
    // 1,209,600,000 ms must have gone by: one millisecond less is refused, exactly that many pass.
    // A server clock that was set back gives a negative difference, which is refused too.
    const std::optional<qint64> changedAt = optInt64(stored.data, QStringLiteral("usernameChangedAtEpochMillis"));
    if (changedAt && *changedAt >= 1 && now - *changedAt < usernameChangeIntervalMs)
        throw refuse(BackendCode::FailedPrecondition,
                     QStringLiteral("Der Benutzername lässt sich nur alle 14 Tage ändern."));
    QVariantMap fields;
    fields.insert(QStringLiteral("username"), username);
    fields.insert(QStringLiteral("usernameLower"), usernameLowerForm(username));
    fields.insert(QStringLiteral("usernameChangedAtEpochMillis"), now);
    co_await server->database->update(userPath(uid), fields);
    // The client gets the normalized name and the recorded time of the change; the lower-case form
    // serves the search in nameHeldByOther and stays on the server.
    fields.remove(QStringLiteral("usernameLower"));
    co_return fields;
}

// Each step is awaited before the next, so an exception ends the sequence and a repeated call
// starts from the top. A step added here must therefore cope with its target being gone already.
QCoro::Task<QVariant> deleteAccount(ServerPtr server, QVariantMap request, CallContext context)
{
    Q_UNUSED(request);
    const QString uid = requireCaller(context);
    // The rider's content goes first: should a step fail, the account is still there and the rider
    // can ask again, rather than being signed out with half of it left behind.
    if (server->erasure)
        co_await server->erasure->run(uid);
    // The picture paths are fixed, so they need no look at the profile. A picture stored under
    // another name would have to be added to this list.
    if (server->files) {
        for (const QString &picture : {QStringLiteral("avatar.jpg"), QStringLiteral("banner.jpg")})
            co_await erasure::deleteFile(*server->files, QStringLiteral("users/%1/%2").arg(uid, picture));
    }
    // The two code documents hold the e-mail address, so they go along with profile and consent. A
    // new kind of document keyed by uid needs its own line here.
    co_await server->database->deleteDocument(userPath(uid));
    co_await server->database->deleteDocument(consentPath(uid));
    co_await server->database->deleteDocument(codePath(uid));
    co_await server->database->deleteDocument(resetCodePath(uid));
    // Read before removeAccount, because the address is needed afterwards to find the mails and
    // can no longer be looked up then.
    const std::optional<AuthAccount> account = server->auth->account(uid);
    server->auth->removeAccount(uid);
    // The machine's mail folder stands in for the rider's inbox: its verification and reset links
    // name the account, and the contact invitations the address received name it too.
    if (account)
        server->mailbox.discardMailsTo(account->email);
    // Comes after all the deletions above, so that it runs on a state without the rider; run() had
    // to come first.
    if (server->erasure)
        server->erasure->purge();
    co_return QVariantMap();
}

// Shared by getLegalConsent and acceptLegalTerms, so both judge a consent by the same rule. An
// empty map gives required = true and emailUpdates = false.
QVariantMap consentAnswer(const Server &server, const QVariantMap &stored)
{
    // A missing acceptedVersion differs from whatever version is current, and so does an older
    // one: stored "local-1" against current "local-2" gives required = true. emailUpdates needs a
    // stored bool; the text "true", which toBool() would accept, gives false.
    QVariantMap answer{
        {QStringLiteral("currentVersion"), server.legalVersion},
        {QStringLiteral("required"), str(stored, QStringLiteral("acceptedVersion")) != server.legalVersion},
        {QStringLiteral("emailUpdates"), stored.value(QStringLiteral("emailUpdates")).typeId() == QMetaType::Bool &&
                                             stored.value(QStringLiteral("emailUpdates")).toBool()},
    };
    // The two endings must equal the names in localLegalDocuments. The base comes without a
    // closing slash, since one is added here.
    if (!server.legalBaseUrl.isEmpty()) {
        answer.insert(QStringLiteral("termsUrl"), server.legalBaseUrl + QStringLiteral("/nutzungsbedingungen"));
        answer.insert(QStringLiteral("privacyUrl"), server.legalBaseUrl + QStringLiteral("/datenschutz"));
    }
    return answer;
}

// Does not refuse a rider who has no consent document: a map without acceptedVersion makes the
// answer say that consent is required.
QCoro::Task<QVariant> getLegalConsent(ServerPtr server, QVariantMap request, CallContext context)
{
    Q_UNUSED(request);
    const QString uid = requireCaller(context);
    const DocumentSnapshot stored = co_await server->database->getDocument(consentPath(uid));
    co_return consentAnswer(*server, stored.data);
}

QCoro::Task<QVariant> acceptLegalTerms(ServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QVariant accepted = request.value(QStringLiteral("accepted"));
    // Just a bool true is consent; the number 1 or the text "true" is refused, although toBool()
    // would take both.
    if (accepted.typeId() != QMetaType::Bool || !accepted.toBool())
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Zustimmung fehlt."));
    // The client names the version it asked the rider about. If the server has moved from
    // "local-1" to "local-2", the consent is refused instead of being recorded for the newer text.
    if (str(request, QStringLiteral("termsVersion")) != server->legalVersion)
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Veraltete Version der Bedingungen."));
    const QVariant emailUpdates = request.value(QStringLiteral("emailUpdates"));
    // Replaces the whole consent document, so the choice on e-mail updates comes from this request
    // alone and becomes false when it is absent.
    const QVariantMap stored{{QStringLiteral("acceptedVersion"), server->legalVersion},
                             {QStringLiteral("acceptedAtEpochMillis"), server->clock->nowMs()},
                             {QStringLiteral("emailUpdates"), emailUpdates.typeId() == QMetaType::Bool && emailUpdates.toBool()}};
    co_await server->database->set(consentPath(uid), stored);
    co_return consentAnswer(*server, stored);
}

QCoro::Task<QVariant> setEmailUpdates(ServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QVariant enabled = request.value(QStringLiteral("enabled"));
    if (enabled.typeId() != QMetaType::Bool)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"enabled\" fehlt."));
    QVariantMap fields;
    fields.insert(QStringLiteral("emailUpdates"), enabled.toBool());
    // Merging keeps acceptedVersion and its time; a plain set() would drop them, and
    // getLegalConsent would ask for consent again. Where no acceptedVersion is stored, consent
    // stays required after this call.
    co_await server->database->set(consentPath(uid), fields, SetMode::Merge);
    co_return QVariantMap();
}

using ServerHandler = QCoro::Task<QVariant> (*)(ServerPtr, QVariantMap, CallContext);

void add(LocalFunctions &functions, const ServerPtr &server, const QString &name, ServerHandler handler)
{
    // Each lambda holds its own shared_ptr, so the Server lives as long as one handler does. The
    // handler receives a further copy by value, which keeps the Server alive for a call that is
    // still waiting.
    functions.setHandler(name, LocalFunctions::Handler([server, handler](QVariantMap request, CallContext context) {
                             return handler(server, std::move(request), std::move(context));
                         }));
}

// The account and code a mail link of `prefix` names; empty when it is no such link.
struct LinkCode
{
    QString uid;
    QString code;
};

// Tests the form alone; whether the code is right is decided later against the stored one.
std::optional<LinkCode> readLink(const QUrl &link, const QString &prefix)
{
    const QUrl expected(prefix);
    // Verification and reset links share their scheme and differ in the host, so this keeps one
    // kind from being taken for the other.
    if (link.scheme() != expected.scheme() || link.host() != expected.host())
        return std::nullopt;
    const QUrlQuery query(link);
    LinkCode found{query.queryItemValue(QStringLiteral("uid"), QUrl::FullyDecoded),
                   query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded)};
    // The uid becomes a document id in codePath or resetCodePath, so it is tested before a path is
    // built from it.
    if (!isValidPathId(found.uid) || found.code.isEmpty())
        return std::nullopt;
    return found;
}

QCoro::Task<bool> confirmLink(QUrl link, LocalAuth *auth, DocumentDatabase *database)
{
    const std::optional<LinkCode> named = readLink(link, localVerificationLinkPrefix);
    if (!named)
        co_return false;
    const QString uid = named->uid;
    const DocumentSnapshot sent = co_await database->getDocument(codePath(uid));
    if (!sent.exists || str(sent.data, QStringLiteral("code")) != named->code || !auth->account(uid))
        co_return false;
    // Marked first, used up second: if the deletion fails, the address is confirmed all the same.
    // The other order could use up the link without confirming anything.
    auth->markEmailVerified(uid);
    co_await database->deleteDocument(codePath(uid));
    co_return true;
}

// The account of a reset link whose code is the last one sent and has not expired.
QCoro::Task<std::optional<AuthAccount>> resetAccount(QUrl link, LocalAuth *auth, DocumentDatabase *database, Clock *clock)
{
    const std::optional<LinkCode> named = readLink(link, localPasswordResetLinkPrefix);
    if (!named)
        co_return std::nullopt;
    const QString uid = named->uid;
    const QString code = named->code;
    const DocumentSnapshot sent = co_await database->getDocument(resetCodePath(uid));
    if (!sent.exists || str(sent.data, QStringLiteral("code")) != code)
        co_return std::nullopt;
    // Age counts from the stored sending time: at 3,600,000 ms the link still works, one
    // millisecond later it does not.
    if (clock->nowMs() - int64(sent.data, QStringLiteral("sentAtEpochMillis")) > localPasswordResetLinkLifetimeMs)
        co_return std::nullopt;
    // Can still be empty, when the account has been removed since the mail; the callers treat that
    // like an invalid link.
    co_return auth->account(uid);
}

QCoro::Task<PasswordResetOutcome> resetPassword(QUrl link, QString password, LocalAuth *auth,
                                                DocumentDatabase *database, Clock *clock)
{
    // Checked again even if localPasswordResetAddress has accepted the link before: it can expire
    // or be replaced while the rider types a password.
    const std::optional<AuthAccount> account = co_await resetAccount(link, auth, database, clock);
    if (!account)
        co_return PasswordResetOutcome::InvalidLink;
    if (password.size() < LocalAuth::minimumPasswordLength)
        co_return PasswordResetOutcome::WeakPassword;
    // The password is set before the code goes, so a failed deletion leaves a working link and not
    // a used-up one with the old password.
    auth->setPassword(account->uid, password);
    co_await database->deleteDocument(resetCodePath(account->uid));
    co_return PasswordResetOutcome::Reset;
}

} // namespace

void registerLocalAccountFunctions(LocalFunctions &functions, LocalAuth &auth, DocumentDatabase &database,
                                   Clock &clock, LocalAccountOptions options)
{
    // The values follow the order of the fields in Server.
    auto server = std::make_shared<const Server>(Server{&auth, &database, &clock,
                                                        LocalMailbox(options.mailFolder, options.announce),
                                                        options.legalVersion, options.legalBaseUrl,
                                                        std::move(options.erasure), options.files});
    add(functions, server, QStringLiteral("checkUsernameAvailability"), checkUsernameAvailability);
    add(functions, server, QStringLiteral("createUserProfile"), createUserProfile);
    add(functions, server, QStringLiteral("resendVerificationEmail"), resendVerificationEmail);
    add(functions, server, QStringLiteral("sendPasswordResetEmail"), sendPasswordResetEmail);
    add(functions, server, QStringLiteral("updateUsername"), updateUsername);
    add(functions, server, QStringLiteral("deleteAccount"), deleteAccount);
    add(functions, server, QStringLiteral("getLegalConsent"), getLegalConsent);
    add(functions, server, QStringLiteral("acceptLegalTerms"), acceptLegalTerms);
    add(functions, server, QStringLiteral("setEmailUpdates"), setEmailUpdates);
}

// Not a coroutine itself: it hands pointers to confirmLink and returns that task. Both objects
// must live until the task has finished.
QCoro::Task<bool> confirmLocalVerificationLink(QUrl link, LocalAuth &auth, DocumentDatabase &database)
{
    return confirmLink(std::move(link), &auth, &database);
}

// Changes nothing and leaves the code in place, so the same link can go to resetLocalPassword
// afterwards. The references are used after a wait, so their objects must outlive the task.
QCoro::Task<QString> localPasswordResetAddress(QUrl link, LocalAuth &auth, DocumentDatabase &database, Clock &clock)
{
    const std::optional<AuthAccount> account = co_await resetAccount(std::move(link), &auth, &database, &clock);
    co_return account ? account->email : QString();
}

QCoro::Task<PasswordResetOutcome> resetLocalPassword(QUrl link, QString password, LocalAuth &auth,
                                                     DocumentDatabase &database, Clock &clock)
{
    return resetPassword(std::move(link), std::move(password), &auth, &database, &clock);
}
