/*
 * Fetches the content behind one report from the server and derives from the answer what the
 * detail screen shows. startLoad() runs load(), which puts the answer in m_data or, when the call
 * fails, a message in m_error, and signals the change. dataChanged is passed on as derivedChanged,
 * so bindings to type(), target(), media() and the other derived values evaluate again. Those
 * getters cache nothing: they read m_data on each call and fall back to the row's type or to empty
 * values.
 */
#include "ReportedContentModel.h"

#include "AdminContentReport.h"
#include "ModerationError.h"

#include "Platform.h"
#include "backend/Functions.h"
#include "text/DictionaryReaders.h"

#include <QPointer>
#include <QUrl>

namespace {

// Absent values and values of another type give nullopt, while a stored empty map comes back as an
// empty map. hasMedia() depends on that difference.
std::optional<QVariantMap> mapUnder(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

} // namespace

ReportedContentModel::ReportedContentModel(QObject *parent) : QObject(parent)
{
    // Derived values need both sources: type() switches from the row's type to the answer's, and
    // media() and hasMedia() follow it.
    connect(this, &ReportedContentModel::dataChanged, this, &ReportedContentModel::derivedChanged);
    connect(this, &ReportedContentModel::reportTypeChanged, this, &ReportedContentModel::derivedChanged);
}

void ReportedContentModel::setReportType(const QString &type)
{
    if (type == m_reportType)
        return;
    m_reportType = type;
    Q_EMIT reportTypeChanged();
}

void ReportedContentModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

QString ReportedContentModel::type() const
{
    return str(data(), QStringLiteral("type")).value_or(m_reportType);
}

QVariantMap ReportedContentModel::target() const
{
    return mapUnder(data(), QStringLiteral("target")).value_or(QVariantMap());
}

QVariantMap ReportedContentModel::parent() const
{
    return mapUnder(data(), QStringLiteral("parent")).value_or(QVariantMap());
}

QVariantMap ReportedContentModel::media() const
{
    const QString kind = type();
    // hasMedia() tests the same three types; a type added to only one of them would make the two
    // disagree.
    if (kind == QStringLiteral("short") || kind == QStringLiteral("post") || kind == QStringLiteral("story"))
        return target();
    return parent();
}

bool ReportedContentModel::hasMedia() const
{
    const QString kind = type();
    if (kind == QStringLiteral("short") || kind == QStringLiteral("post") || kind == QStringLiteral("story"))
        return true;
    return mapUnder(data(), QStringLiteral("parent")).has_value();
}

bool ReportedContentModel::missing() const
{
    const QVariant value = data().value(QStringLiteral("missing"));
    return value.typeId() == QMetaType::Bool && value.toBool();
}

QString ReportedContentModel::targetId() const
{
    return str(data(), QStringLiteral("targetId")).value_or(QString());
}

QCoro::Task<> ReportedContentModel::load(QString reportId)
{
    // The screen may destroy this object while the call is pending, so after the co_await members
    // are touched only once self is checked. reportId is taken by value, as a reference could
    // dangle across the suspension.
    QPointer<ReportedContentModel> self(this);
    const QString function = QStringLiteral("getReportedContent");
    const QVariantMap request{{QStringLiteral("reportId"), reportId}};
    QVariant answer;
    try {
        answer = co_await Platform::current().backend().functions->call(function, request);
    } catch (...) {
        const QString description = describeModerationFailure(std::current_exception());
        if (self) {
            self->m_error = description;
            Q_EMIT self->errorChanged();
        }
        co_return;
    }
    if (!self)
        co_return;
    if (answer.typeId() == QMetaType::QVariantMap)
        m_data = answer.toMap();
    else
        m_data.reset();
    Q_EMIT dataChanged();
}

void ReportedContentModel::startLoad(const QString &reportId)
{
    // The returned task is dropped; a failed call still reaches the screen, because load() catches
    // it and sets m_error.
    load(reportId);
}

QVariantList ReportedContentModel::actions(bool canBan) const
{
    QVariantList rows;
    for (const ModerationAction &action : reportDetailActions(type(), canBan))
        rows.append(action.toVariantMap());
    return rows;
}

QVariantMap ReportedContentModel::authorOf(const QVariantMap &dictionary)
{
    const QString username = str(dictionary, QStringLiteral("authorUsername"))
                                 .value_or(str(dictionary, QStringLiteral("senderUsername")).value_or(QString()));
    const QString uid = str(dictionary, QStringLiteral("authorUid"))
                            .value_or(str(dictionary, QStringLiteral("senderUid")).value_or(QString()));
    return {{QStringLiteral("username"), username}, {QStringLiteral("uid"), uid}};
}

QString ReportedContentModel::mediaAddress(const QVariantMap &dictionary, const QString &key)
{
    const std::optional<QString> text = str(dictionary, key);
    if (!text || text->isEmpty())
        return {};
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    // Outside addresses load only over the web.
    if (scheme != QStringLiteral("https") && scheme != QStringLiteral("http"))
        return {};
    return url.toString();
}

#include "moc_ReportedContentModel.cpp"
