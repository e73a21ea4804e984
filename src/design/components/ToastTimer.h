#pragma once

#include "core/Clock.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QQmlProperty>
#include <QString>

// The life of a toast, bound two-way to an optional text that its owner holds (a view model's
// property, or a screen's): `target` and `property` name it, as in a QML Binding. When the text
// appears, a wait on the platform clock starts, as long as the text needs to be read (displayMs());
// when it ends, the owner's text is set back to none. Any change of the text while a toast is
// shown ends the wait at once, and that also sets the text to none, so a newer text replaces
// nothing and vanishes; the same text written again changes nothing. A toast destroyed while
// showing (its screen went away) clears the owner's text too, unless the owner is the screen that
// goes away with it. Empty text, null and undefined all count as none.
class ToastTimer : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    // The object that holds the optional text; null for none.
    Q_PROPERTY(QObject *target READ target WRITE setTarget NOTIFY targetChanged)
    // The name of the target's text property; empty for none.
    Q_PROPERTY(QString property READ property WRITE setProperty NOTIFY propertyChanged)
    // The text being shown; empty while no toast is shown.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    // A short text stays this long; a longer one gets the reading time of its words, up to the cap.
    static constexpr qint64 minimumDisplayMs = 3200;
    static constexpr qint64 msToNotice = 800;
    static constexpr qint64 msPerWord = 300;
    static constexpr qint64 maximumDisplayMs = 15000;
    static qint64 displayMs(const QString &text);

    explicit ToastTimer(QObject *parent = nullptr);
    ~ToastTimer() override;

    QObject *target() const { return m_target; }
    void setTarget(QObject *target);
    QString property() const { return m_propertyName; }
    void setProperty(const QString &name);
    QString message() const { return m_message; }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void targetChanged();
    void propertyChanged();
    void messageChanged();

private Q_SLOTS:
    void ownerTextChanged();

private:
    void rebind();
    QString ownerText() const;
    // Ends the toast now: the wait stops and the owner's text becomes none.
    void end();
    void setMessage(const QString &message);
    bool targetIsAncestor() const;

    QPointer<QObject> m_target;
    QString m_propertyName;
    QQmlProperty m_property;
    QString m_message;
    TimerHandle m_wait;
    bool m_complete = false;
};
