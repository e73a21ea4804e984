#include "ToastTimer.h"

#include "Platform.h"

#include <QRegularExpression>

#include <algorithm>

ToastTimer::ToastTimer(QObject *parent) : QObject(parent) {}

ToastTimer::~ToastTimer()
{
    m_wait.stop();
    // A view model that outlives the screen must not show the old text again when the screen
    // returns; a text that the dying screen holds itself goes away with it.
    if (!m_message.isEmpty() && m_target && m_property.isValid() && !targetIsAncestor()) {
        disconnect(m_target, nullptr, this, nullptr);
        m_property.write(m_property.propertyMetaType() == QMetaType::fromType<QString>() ? QVariant(QString())
                                                                                         : QVariant());
    }
}

void ToastTimer::setTarget(QObject *target)
{
    if (m_target == target)
        return;
    m_target = target;
    rebind();
    Q_EMIT targetChanged();
}

void ToastTimer::setProperty(const QString &name)
{
    if (m_propertyName == name)
        return;
    m_propertyName = name;
    rebind();
    Q_EMIT propertyChanged();
}

void ToastTimer::componentComplete()
{
    m_complete = true;
    rebind();
}

void ToastTimer::rebind()
{
    if (!m_complete)
        return;
    if (m_property.isValid() && m_property.object())
        disconnect(m_property.object(), nullptr, this, nullptr);
    m_wait.stop();
    setMessage({});
    m_property = (m_target && !m_propertyName.isEmpty()) ? QQmlProperty(m_target, m_propertyName) : QQmlProperty();
    if (!m_property.isValid())
        return;
    m_property.connectNotifySignal(this, SLOT(ownerTextChanged()));
    ownerTextChanged();
}

QString ToastTimer::ownerText() const
{
    if (!m_target || !m_property.isValid())
        return {};
    const QVariant value = m_property.read();
    if (!value.isValid() || value.isNull() || !value.canConvert<QString>())
        return {};
    return value.toString();
}

void ToastTimer::ownerTextChanged()
{
    const QString text = ownerText();
    if (text == m_message)
        return;
    if (!m_message.isEmpty()) {
        // The shown toast's wait is cancelled by the change, and a cancelled wait clears too.
        end();
        return;
    }
    setMessage(text);
    m_wait = Platform::current().clock().schedule(displayMs(text), [this] { end(); });
}

qint64 ToastTimer::displayMs(const QString &text)
{
    // About 200 words a minute, after the moment it takes to notice the toast at all.
    const qint64 words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
    return std::clamp(msToNotice + words * msPerWord, minimumDisplayMs, maximumDisplayMs);
}

void ToastTimer::end()
{
    m_wait.stop();
    setMessage({});
    if (m_target && m_property.isValid() && !ownerText().isEmpty())
        m_property.write(m_property.propertyMetaType() == QMetaType::fromType<QString>() ? QVariant(QString())
                                                                                         : QVariant());
}

void ToastTimer::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

bool ToastTimer::targetIsAncestor() const
{
    // Only addresses are compared: while a parent is being destroyed, nothing of it may be used.
    for (const QObject *ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
        if (ancestor == m_target.data())
            return true;
    }
    return false;
}

#include "moc_ToastTimer.cpp"
