#include "TextLimit.h"

#include "text/FeatureText.h"
#include "text/Graphemes.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QMetaProperty>

#include <algorithm>

namespace {

// A cut between `text`'s units at `position` that does not split a surrogate pair.
bool splitsPair(const QString &text, int position)
{
    return position > 0 && position < text.size() && text.at(position - 1).isHighSurrogate()
           && text.at(position).isLowSurrogate();
}

} // namespace

TextLimit::TextLimit(QObject *parent)
    : QObject(parent)
{
}

void TextLimit::classBegin()
{
    m_completing = true;
}

TextLimit::Fit TextLimit::fit(const QString &before, const QString &after, int maximum)
{
    if (maximum <= 0 || Graphemes::count(after) <= maximum)
        return {};
    // The edit's place: what both texts share at their start and at their end lies around it. Most
    // emoji begin with the same unit, so the shared start ends before any pair it would split:
    // otherwise an emoji typed before another would seem typed after it and take its place.
    const int shorter = int(std::min(before.size(), after.size()));
    int prefix = 0;
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    while (splitsPair(after, prefix) || splitsPair(before, prefix))
        --prefix;
    int suffix = 0;
    while (suffix < shorter - prefix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    while (splitsPair(after, int(after.size()) - suffix) || splitsPair(before, int(before.size()) - suffix))
        --suffix;
    // Only what was typed can be refused: the text around it is the rider's and stays as it was.
    const int from = prefix;
    const int to = int(after.size()) - suffix;
    if (to <= from)
        return {}; // Only deleted: a text over the limit may always get shorter.
    const QString head = after.left(from);
    const QString tail = after.mid(to);
    const QString typed = after.mid(from, to - from);
    const int room = maximum - Graphemes::count(head + tail);
    QString kept = room > 0 ? Graphemes::left(typed, room) : QString();
    // A kept character may join its neighbours into one or part them (an accent onto a letter, a
    // flag's half): what is kept is measured in its place.
    while (!kept.isEmpty() && Graphemes::count(head + kept + tail) > maximum)
        kept = Graphemes::left(kept, Graphemes::count(kept) - 1);
    return {from + int(kept.size()), to};
}

QString TextLimit::limitMessage(int maximum)
{
    return featureText(QStringLiteral("Höchstens %1 Zeichen.").arg(maximum),
                       QStringLiteral("At most %1 characters.").arg(maximum));
}

void TextLimit::setTarget(QObject *target)
{
    if (target == m_target)
        return;
    if (m_target) {
        disconnect(m_target, nullptr, this, nullptr);
        m_target->removeEventFilter(this);
    }
    m_target = target;
    m_accepted.clear();
    if (m_target) {
        m_accepted = m_target->property("text").toString();
        // Also on its own: a field that does not call check() first is still kept at the limit.
        const QMetaObject *meta = m_target->metaObject();
        const QMetaProperty text = meta->property(meta->indexOfProperty("text"));
        const QMetaMethod checkMethod = metaObject()->method(metaObject()->indexOfMethod("check()"));
        if (text.hasNotifySignal())
            connect(m_target, text.notifySignal(), this, checkMethod);
        m_target->installEventFilter(this);
    }
    setReached(false);
    Q_EMIT targetChanged();
}

void TextLimit::setMaximum(int maximum)
{
    if (maximum == m_maximum)
        return;
    // A lower limit keeps the text as it is: only the next edit is measured against it.
    m_maximum = maximum;
    setReached(false);
    Q_EMIT maximumChanged();
}

QString TextLimit::message() const
{
    return m_reached ? limitMessage(m_maximum) : QString();
}

void TextLimit::componentComplete()
{
    m_completing = false;
    if (m_target)
        m_accepted = m_target->property("text").toString();
}

void TextLimit::keep(const QString &text)
{
    m_accepted = text;
    setReached(false);
}

void TextLimit::check()
{
    if (!m_target || m_cutting)
        return;
    const QString after = m_target->property("text").toString();
    if (after == m_accepted)
        return;
    if (m_completing) {
        m_accepted = after;
        return;
    }
    const Fit cut = fit(m_accepted, after, m_maximum);
    if (!cut.refuses()) {
        m_accepted = after;
        setReached(false);
        return;
    }
    // Removing the refused span in place keeps the field's cursor and undo history; setting the whole
    // text would move the cursor to the text's start while the field still handles the key.
    m_accepted = after.left(cut.refusedFrom) + after.mid(cut.refusedTo);
    m_cutting = true;
    QMetaObject::invokeMethod(m_target, "remove", Q_ARG(int, cut.refusedFrom), Q_ARG(int, cut.refusedTo));
    m_target->setProperty("cursorPosition", cut.refusedFrom);
    m_cutting = false;
    setReached(true);
}

std::pair<int, int> TextLimit::keyDeletion(const QString &text, int cursor, bool forward)
{
    // A cursor inside a character (the field's own boundaries part some that ICU keeps whole) takes
    // that character whole.
    if (forward) {
        const int to = Graphemes::nextBoundary(text, cursor);
        return {to > cursor ? std::min(cursor, Graphemes::previousBoundary(text, to)) : to, to};
    }
    const int from = Graphemes::previousBoundary(text, cursor);
    return {from, cursor > from ? std::max(cursor, Graphemes::nextBoundary(text, from)) : from};
}

bool TextLimit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_target || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Shift+Delete cuts, and Ctrl or Alt with either key takes a word: those stay the field's own.
    const Qt::KeyboardModifiers plain = key->modifiers() & ~Qt::KeypadModifier;
    const bool backspace = key->key() == Qt::Key_Backspace && (plain == Qt::NoModifier || plain == Qt::ShiftModifier);
    const bool del = key->key() == Qt::Key_Delete && plain == Qt::NoModifier;
    if ((!backspace && !del) || m_target->property("readOnly").toBool()
        || !m_target->property("selectedText").toString().isEmpty()
        || !m_target->property("preeditText").toString().isEmpty())
        return false;
    const QString text = m_target->property("text").toString();
    const auto [from, to] = keyDeletion(text, m_target->property("cursorPosition").toInt(), del);
    if (to <= from)
        return false;
    QMetaObject::invokeMethod(m_target, "remove", Q_ARG(int, from), Q_ARG(int, to));
    m_target->setProperty("cursorPosition", from);
    return true;
}

void TextLimit::setReached(bool reached)
{
    if (reached == m_reached)
        return;
    m_reached = reached;
    Q_EMIT reachedChanged();
}

#include "moc_TextLimit.cpp"
