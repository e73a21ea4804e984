/*
 * Speaks through a QTextToSpeech engine that is created only when an engine plugin exists. The
 * engine's state and voices are asked anew for each text, so speak() gives up quietly when there
 * is no voice at that moment.
 */
#include "QtSpeechOutput.h"

#include <QLocale>
#include <QTextToSpeech>

#include <optional>

namespace {

// The engine's locale for `languageTag`: the exact one ("de-DE"), else one of the same language.
std::optional<QLocale> engineLocaleFor(const QTextToSpeech &engine, const QString &languageTag)
{
    const QLocale wanted(languageTag);
    const QList<QLocale> locales = engine.availableLocales();
    // Two passes let an exact match win wherever it stands in the list: with de-AT listed before
    // de-DE, "de-DE" still gets de-DE.
    for (const QLocale &locale : locales) {
        if (locale.language() == wanted.language() && locale.territory() == wanted.territory())
            return locale;
    }
    for (const QLocale &locale : locales) {
        if (locale.language() == wanted.language())
            return locale;
    }
    return std::nullopt;
}

} // namespace

QtSpeechOutput::QtSpeechOutput()
{
    if (!QTextToSpeech::availableEngines().isEmpty())
        m_engine = std::make_unique<QTextToSpeech>();
}

// Defined here because unique_ptr needs the complete QTextToSpeech to delete it.
QtSpeechOutput::~QtSpeechOutput() = default;

bool QtSpeechOutput::hasVoice()
{
    return m_engine && m_engine->state() != QTextToSpeech::Error && !m_engine->availableVoices().isEmpty();
}

void QtSpeechOutput::stop()
{
    if (m_engine)
        m_engine->stop(QTextToSpeech::BoundaryHint::Immediate);
}

void QtSpeechOutput::speak(const QString &text, const QString &languageTag)
{
    if (!hasVoice())
        return;
    if (const std::optional<QLocale> locale = engineLocaleFor(*m_engine, languageTag))
        m_engine->setLocale(*locale);
    m_engine->say(text);
}
