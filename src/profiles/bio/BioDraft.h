#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The bio editor's draft: every edit is cut to the limit in characters as a reader counts them (an
// emoji or an accented letter is one), never refused; what the caller hands in is kept whole until
// its first edit. Saving hands on the text trimmed of white space and line breaks at both ends.
class BioDraft : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The draft; set by the caller without a cut, changed by edit() with one.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The most characters an edit keeps.
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    // The draft's length in characters.
    Q_PROPERTY(int count READ count NOTIFY textChanged)

public:
    static constexpr int defaultLimit = 150;

    using QObject::QObject;

    QString text() const { return m_text; }
    void setText(const QString &text);
    int limit() const { return m_limit; }
    void setLimit(int limit);
    int count() const;

    // The rider changed the text to `text`; returns the draft after the cut.
    Q_INVOKABLE QString edit(const QString &text);
    // The text to save.
    Q_INVOKABLE QString savedText() const;

Q_SIGNALS:
    void textChanged();
    void limitChanged();

private:
    QString m_text;
    int m_limit = defaultLimit;
};
