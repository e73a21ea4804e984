#include "AdminContentReport.h"

#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"

std::optional<AdminContentReport> AdminContentReport::fromEntry(const QVariantMap &entry)
{
    const std::optional<QString> id = str(entry, QStringLiteral("id"));
    if (!id)
        return std::nullopt;
    AdminContentReport report;
    report.id = *id;
    if (auto type = str(entry, QStringLiteral("targetType")))
        report.type = *type;
    if (auto reporter = str(entry, QStringLiteral("reporterUsername")))
        report.reporter = *reporter;
    if (auto reason = str(entry, QStringLiteral("reason")))
        report.reason = *reason;
    if (auto excerpt = str(entry, QStringLiteral("excerpt")))
        report.excerpt = *excerpt;
    return report;
}

QList<AdminContentReport> AdminContentReport::listFromAnswer(const QVariant &answer)
{
    QList<AdminContentReport> reports;
    if (answer.typeId() != QMetaType::QVariantMap)
        return reports;
    const QVariant entries = answer.toMap().value(QStringLiteral("reports"));
    if (entries.typeId() != QMetaType::QVariantList)
        return reports;
    for (const QVariant &entry : entries.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        if (std::optional<AdminContentReport> report = fromEntry(entry.toMap()))
            reports.append(*report);
    }
    return reports;
}

QVariantMap AdminContentReport::toVariantMap() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("type"), type},
            {QStringLiteral("reporter"), reporter},
            {QStringLiteral("reason"), reason},
            {QStringLiteral("excerpt"), excerpt}};
}

AdminContentReport AdminContentReport::fromVariantMap(const QVariantMap &row)
{
    AdminContentReport report;
    report.id = row.value(QStringLiteral("id")).toString();
    report.type = row.value(QStringLiteral("type"), report.type).toString();
    report.reporter = row.value(QStringLiteral("reporter"), report.reporter).toString();
    report.reason = row.value(QStringLiteral("reason"), report.reason).toString();
    report.excerpt = row.value(QStringLiteral("excerpt")).toString();
    return report;
}

QVariantMap ModerationAction::toVariantMap() const
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("action"), action},
            {QStringLiteral("destructive"), destructive}};
}

namespace {

const QString profileType = QStringLiteral("profile");
const QString repairType = QStringLiteral("repair");

bool canHide(const QString &type)
{
    return type != profileType && type != repairType;
}

bool canDelete(const QString &type)
{
    return type != profileType;
}

bool canBanFor(const QString &type, bool mayBan)
{
    return mayBan && type != repairType;
}

} // namespace

QList<ModerationAction> reportCardActions(const QString &type, bool isAdmin)
{
    QList<ModerationAction> actions{{QStringLiteral("Falschmeldung"), QStringLiteral("dismiss"), false}};
    if (canHide(type))
        actions.append({QStringLiteral("Verdecken"), QStringLiteral("hide"), false});
    if (canDelete(type))
        actions.append({QStringLiteral("Löschen"), QStringLiteral("delete"), true});
    if (canBanFor(type, isAdmin))
        actions.append({QStringLiteral("Account sperren"), QStringLiteral("ban"), true});
    return actions;
}

QList<ModerationAction> reportDetailActions(const QString &type, bool canBan)
{
    QList<ModerationAction> actions{
        {featureText(QStringLiteral("Falschmeldung / Freigeben"), QStringLiteral("Dismiss / Allow")),
         QStringLiteral("dismiss"), false}};
    if (canHide(type))
        actions.append({featureText(QStringLiteral("Inhalt verdecken"), QStringLiteral("Hide content")),
                        QStringLiteral("hide"), false});
    if (canDelete(type))
        actions.append({featureText(QStringLiteral("Inhalt löschen"), QStringLiteral("Delete content")),
                        QStringLiteral("delete"), true});
    if (canBanFor(type, canBan))
        actions.append({featureText(QStringLiteral("Account sperren"), QStringLiteral("Ban account")),
                        QStringLiteral("ban"), true});
    return actions;
}

QString reportTypeLabel(const QString &type)
{
    struct Name
    {
        const char16_t *type;
        const char16_t *german;
        const char16_t *english;
    };
    static constexpr Name names[] = {
        {u"post", u"Beitrag", u"Post"},
        {u"short", u"Video", u"Video"},
        {u"story", u"Story", u"Story"},
        {u"comment", u"Kommentar", u"Comment"},
        {u"message", u"Chat-Nachricht", u"Chat message"},
        {u"profile", u"Profil", u"Profile"},
        {u"repair", u"Fehlercode-Eintrag", u"Error code entry"},
    };
    for (const Name &name : names) {
        if (type == QStringView(name.type))
            return featureText(QString::fromUtf16(name.german), QString::fromUtf16(name.english));
    }
    return featureText(QStringLiteral("Inhalt"), QStringLiteral("Content"));
}
