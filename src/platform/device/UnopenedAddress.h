#pragma once

#include <QObject>
#include <QUrl>

// The last outside address the system refused to open, kept until the rider has seen it: the root
// view tells the rider and offers the address to copy. Only addresses a rider can open on another
// device or program count (http, https, mailto); a refused system page ("app-settings:") is no
// address to copy. Process-wide through Platform::shared; main thread.
class UnopenedAddress : public QObject
{
    Q_OBJECT

public:
    // The refused address; empty while there is none to show.
    QUrl address() const { return m_address; }
    // The system did not open `url`; a later refusal replaces an earlier one.
    void report(const QUrl &url);
    // The rider has read it.
    void clear();

    static bool canBeOpenedElsewhere(const QUrl &url);

Q_SIGNALS:
    void addressChanged();

private:
    QUrl m_address;
};
