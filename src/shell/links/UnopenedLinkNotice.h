#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

class UnopenedAddress;

// The root view's notice about an outside address the system could not open (a desktop without a
// browser or mail program): it follows the platform's UnopenedAddress, so every screen that opens
// an address (help page, consent gate, maps links, sources) reaches the rider through it. The
// address is shown as text to select, and can be put on the clipboard. Main thread.
class UnopenedLinkNotice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The root view model owns the notice.")
    // The address to open by hand; empty while there is no notice.
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    // The address went to the clipboard since the notice came up.
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)

public:
    explicit UnopenedLinkNotice(QObject *parent = nullptr);

    QString address() const;
    bool copied() const { return m_copied; }

    // Puts the address on the clipboard.
    Q_INVOKABLE void copy();
    // The rider closed the notice.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void addressChanged();
    void copiedChanged();

private:
    void setCopied(bool copied);

    QPointer<UnopenedAddress> m_source;
    bool m_copied = false;
};
