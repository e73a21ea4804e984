#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>

#include <utility>

// Keeps a text item (TextInput, TextEdit, TextField, TextArea) at `maximum` characters as a reader
// counts them. What would go past the limit is refused where it is typed: the text around it and the
// cursor stay where they were, a paste keeps what fits, and `message` says the limit until the next
// edit that fits. The text the field is made with is taken whole; a text set later from its model
// is measured as a paste, unless keep() announced it. So a draft longer than the limit, or a text
// the limit was lowered under, stays whole; typing into such a text is refused, deleting is always
// taken.
//
// Backspace and Delete take one whole character as a reader counts it (a flag, a joined emoji, a
// letter with its accent), where the field alone would take one code point and leave half a flag.
//
// The field calls check() first in its own text handler, so that nothing past the limit reaches
// its model:
//
//     TextArea { id: field; onTextChanged: { titleLimit.check(); model.title = text } }
//     TextLimit { id: titleLimit; target: field; maximum: 80 }
//     Text { text: titleLimit.message }
class TextLimit : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    // The text item it keeps; null keeps nothing.
    Q_PROPERTY(QObject *target READ target WRITE setTarget NOTIFY targetChanged)
    // The most characters the text may hold; 0 or less: no limit.
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum NOTIFY maximumChanged)
    // The last edit went past the limit and was cut; false again after an edit that fits.
    Q_PROPERTY(bool reached READ reached NOTIFY reachedChanged)
    // "Höchstens 80 Zeichen." while `reached`; empty otherwise.
    Q_PROPERTY(QString message READ message NOTIFY reachedChanged)

public:
    // What stays of an edit from `before` to `after`: the characters typed in the edit's place that
    // would take the text past `maximum` are the span [refusedFrom, refusedTo) of `after`; an empty
    // span when everything stays.
    struct Fit
    {
        int refusedFrom = 0;
        int refusedTo = 0;

        bool refuses() const { return refusedTo > refusedFrom; }
    };

    explicit TextLimit(QObject *parent = nullptr);

    static Fit fit(const QString &before, const QString &after, int maximum);
    // The words that say the limit, in the device's language.
    static QString limitMessage(int maximum);

    QObject *target() const { return m_target; }
    void setTarget(QObject *target);
    int maximum() const { return m_maximum; }
    void setMaximum(int maximum);
    bool reached() const { return m_reached; }
    QString message() const;

    // What Backspace (`forward` false) or Delete takes from `text` with the cursor at `cursor` and
    // nothing selected: the whole character before or after it, as [first, second). An empty span
    // at the text's start or end.
    static std::pair<int, int> keyDeletion(const QString &text, int cursor, bool forward);

    void classBegin() override;
    // The field and its bindings are made: its text as it stands now is what edits are measured from.
    void componentComplete() override;

    // Takes the target's text as it stands: an edit past the limit is cut back to what fits.
    Q_INVOKABLE void check();
    // The target's next text is `text`, set from its model: it is taken whole.
    Q_INVOKABLE void keep(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void targetChanged();
    void maximumChanged();
    void reachedChanged();

private:
    void setReached(bool reached);

    QPointer<QObject> m_target;
    int m_maximum = 0;
    bool m_reached = false;
    bool m_cutting = false;
    // Made in QML, until the component around it is complete: texts are taken whole meanwhile.
    bool m_completing = false;
    // The text as last taken, what the next edit is measured from.
    QString m_accepted;
};
