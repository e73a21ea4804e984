/*
 * Reads one partner record leniently out of its raw map and turns it into the texts, flags and
 * addresses a screen shows. The accessors check the stored type and fall back to an empty or
 * neutral value, so a malformed field does not spoil the rest of the record. card() gathers their
 * results into one map, while the confirm texts depend on the action and on the kind of
 * application. Nothing is cached: each call reads raw again.
 */
#include "PartnerApplication.h"

#include "PartnersDates.h"

#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"
#include "text/WebAddress.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

QString textOf(const QVariantMap &record, const QString &key)
{
    return str(record, key).value_or(QString());
}

// Judges the stored type, not whether a conversion would work, so the text "5" is no number here.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Fills the one "%@" of a template with `value`, so a value holding "%@" stays as written.
QString fillTemplate(const QString &text, const QString &value)
{
    // The + 2 skips the placeholder itself; a template without one comes back unchanged.
    const qsizetype at = text.indexOf(QStringLiteral("%@"));
    return at < 0 ? text : text.left(at) + value + text.mid(at + 2);
}

} // namespace

QString PartnerApplication::id() const
{
    return featureIdentity(raw);
}

QString PartnerApplication::status() const
{
    // A record without a status text lands under the model's filter 0 this way instead of under
    // none. An unknown text passes through as it is and matches no filter.
    return str(raw, QStringLiteral("status")).value_or(QStringLiteral("PENDING"));
}

qint64 PartnerApplication::submittedAt() const
{
    // The key is chosen by presence, not by value: a "submittedAt" that holds null or text still
    // wins, and the result is then 0 without a look at "createdAt".
    const QString key = raw.contains(QStringLiteral("submittedAt")) ? QStringLiteral("submittedAt") : QStringLiteral("createdAt");
    const QVariant value = raw.value(key);
    if (!isNumber(value))
        return 0;
    return int64(raw, key);
}

std::optional<QString> PartnerApplication::videoId() const
{
    static const QRegularExpression plainId(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    const QUrl address(textOf(raw, QStringLiteral("reviewVideoUrl")), QUrl::StrictMode);
    // A missing address ends here too, since an empty text makes an invalid QUrl.
    if (!address.isValid() || !address.hasQuery())
        return std::nullopt;
    const QUrlQuery query(address);
    // The first "v" item decides. With "?v=a%20b&v=abc" the decoded value "a b" fails the pattern
    // and the result is none, although a later item would match.
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name != QLatin1String("v"))
            continue;
        if (!plainId.match(value).hasMatch())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

QStringList PartnerApplication::platforms() const
{
    const QVariant value = raw.value(QStringLiteral("platforms"));
    // The type must be exactly QVariantList; a variant holding a QStringList gives an empty list
    // as well.
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QStringList texts;
    for (const QVariant &entry : value.toList()) {
        if (entry.typeId() != QMetaType::QString)
            return {};
        texts.append(entry.toString());
    }
    return texts;
}

bool PartnerApplication::isWebsiteApplication() const
{
    const QVariant flag = raw.value(QStringLiteral("websiteApplication"));
    // The type is checked first because toBool() would also turn a text such as "yes" or a
    // non-zero number into true.
    return flag.typeId() == QMetaType::Bool && flag.toBool();
}

bool PartnerApplication::isEmailVerified() const
{
    const QVariant value = raw.value(QStringLiteral("emailVerifiedAt"));
    return isNumber(value) && value.toDouble() > 0;
}

bool PartnerApplication::meetsApprovalConditions() const
{
    if (!isWebsiteApplication())
        return true;
    const QVariant verified = raw.value(QStringLiteral("emailVerifiedAt"));
    // The video counts as present with any non-empty text, even one in which videoId() or link()
    // finds nothing usable.
    return isNumber(verified) && verified.toDouble() >= 1 && !textOf(raw, QStringLiteral("reviewVideoUrl")).isEmpty();
}

std::optional<QUrl> PartnerApplication::link(const QString &key) const
{
    const QString text = textOf(raw, key);
    if (text.isEmpty())
        return std::nullopt;
    return webAddress(text);
}

std::optional<QUrl> PartnerApplication::thumbnail(const QString &host) const
{
    const std::optional<QString> video = videoId();
    if (!video)
        return std::nullopt;
    const std::optional<QUrl> address =
        webAddress(QStringLiteral("https://") + host + QStringLiteral("/vi/") + *video + QStringLiteral("/hqdefault.jpg"));
    // The host comes from a setting, so the finished address is compared with it again. A value
    // with a port, such as "host.example:8080", is parsed to "host.example", differs from the
    // setting and gives no thumbnail. The setting is lowered because QUrl reports hosts in lower
    // case.
    if (!address || address->host() != host.toLower())
        return std::nullopt;
    return address;
}

QVariantMap PartnerApplication::card(const QString &thumbnailHost) const
{
    // Only parts with text are collected, so a record with just an e-mail shows it alone, without
    // a stray separator.
    QStringList developer;
    for (const QString &key : {QStringLiteral("developerName"), QStringLiteral("developerEmail")}) {
        const QString text = textOf(raw, key);
        if (!text.isEmpty())
            developer.append(text);
    }
    const qint64 submitted = submittedAt();
    const std::optional<QUrl> video = link(QStringLiteral("reviewVideoUrl"));
    const std::optional<QUrl> picture = thumbnail(thumbnailHost);
    const std::optional<QUrl> website = link(QStringLiteral("website"));
    const std::optional<QUrl> privacy = link(QStringLiteral("privacyUrl"));
    QString emailState;
    // Without a state text the line stays empty; a text other than "SENT" reads as still being
    // sent.
    if (const std::optional<QString> state = str(raw, QStringLiteral("accessEmailState"))) {
        emailState = *state == QLatin1String("SENT")
            ? featureText(QStringLiteral("Abruflink wurde per E-Mail versendet."), QStringLiteral("Retrieval link was emailed."))
            : featureText(QStringLiteral("Abruflink wird versendet …"), QStringLiteral("Retrieval link is being sent …"));
    }
    // The map has the same keys for each record, with empty strings for missing addresses, so
    // bindings need no check for absent ones. A submission time below 1 gives an empty text, which
    // keeps a missing time from showing as a date in 1970.
    return {{QStringLiteral("id"), id()},
            {QStringLiteral("name"), textOf(raw, QStringLiteral("name"))},
            {QStringLiteral("developerLine"), developer.join(QStringLiteral(" · "))},
            {QStringLiteral("submittedText"),
             submitted >= 1 ? featureText(QStringLiteral("Eingereicht: "), QStringLiteral("Submitted: "))
                                  + PartnersDates::abbreviatedDateTime(submitted)
                            : QString()},
            {QStringLiteral("platforms"), platforms()},
            {QStringLiteral("emailVerified"), isEmailVerified()},
            {QStringLiteral("videoUrl"), video ? video->toString() : QString()},
            {QStringLiteral("thumbnailUrl"), picture ? picture->toString() : QString()},
            {QStringLiteral("description"), textOf(raw, QStringLiteral("description"))},
            {QStringLiteral("websiteUrl"), website ? website->toString() : QString()},
            {QStringLiteral("privacyUrl"), privacy ? privacy->toString() : QString()},
            {QStringLiteral("status"), status()},
            {QStringLiteral("websiteApplication"), isWebsiteApplication()},
            {QStringLiteral("approvalConditionsMet"), meetsApprovalConditions()},
            {QStringLiteral("accessEmailLine"), emailState}};
}

QString PartnerApplication::confirmTitle(const QString &action) const
{
    // A record that holds only an id, as the model's find() returns for an unknown one, leads to a
    // title with empty quotes.
    const QString name = textOf(raw, QStringLiteral("name"));
    if (action == QLatin1String("approve"))
        return fillTemplate(featureText(QStringLiteral("„%@“ freigeben?"), QStringLiteral("Approve “%@”?")), name);
    if (action == QLatin1String("reject"))
        return fillTemplate(featureText(QStringLiteral("„%@“ ablehnen?"), QStringLiteral("Decline “%@”?")), name);
    return fillTemplate(featureText(QStringLiteral("Zugang von „%@“ sperren?"), QStringLiteral("Revoke access for “%@”?")), name);
}

QString PartnerApplication::confirmMessage(const QString &action) const
{
    // This case must come before the plain approval below, which would otherwise announce a key on
    // the screen for a website application.
    if (action == QLatin1String("approve") && isWebsiteApplication()) {
        return fillTemplate(featureText(QStringLiteral("Der Server-Schlüssel wird über einen einmaligen, 72 Stunden gültigen Link an %@ gesendet."),
                                        QStringLiteral("The server key is sent to %@ via a one-time link valid for 72 hours.")),
                            textOf(raw, QStringLiteral("developerEmail")));
    }
    if (action == QLatin1String("approve"))
        return featureText(QStringLiteral("Der Schlüssel wird einmalig hier angezeigt."), QStringLiteral("The key is shown here once."));
    if (action == QLatin1String("reject"))
        return featureText(QStringLiteral("Der Antrag wird nach 90 Tagen gelöscht."), QStringLiteral("The application is deleted after 90 days."));
    return featureText(QStringLiteral("Alle Anfragen dieser App werden sofort abgewiesen."),
                       QStringLiteral("All requests from this app are refused immediately."));
}

QVariantList partnerRecords(const QVariantMap &answer)
{
    const QVariant list = answer.value(QStringLiteral("partners"));
    if (list.typeId() != QMetaType::QVariantList)
        return {};
    // One entry of another kind rejects the whole answer, so callers can use toMap() on each
    // entry. They can't tell such an answer from one that lists no partners.
    for (const QVariant &entry : list.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            return {};
    }
    return list.toList();
}
