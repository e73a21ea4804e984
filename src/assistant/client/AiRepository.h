#pragma once

#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

// The one client of the assistant's server functions (region "europe-west3"); every assistant
// screen and the repair hint use the shared instance. Each operation is one call with a time-out of
// 100 s and no retry; the answer is read leniently (a missing or mistyped field reads its default).
// A failure the server function reports throws AiApiError; any other failure is rethrown unchanged.
class AiRepository
{
public:
    static constexpr qint64 callTimeoutMs = 100'000;

    // The process-wide instance of the installed platform.
    static AiRepository &shared();

    // A short assessment of a described problem ("aiProblemHint"): the answer's "answer", empty when
    // missing. `lang` is "de" or "en".
    QCoro::Task<QString> problemHint(QString category, QString brand, QString model, QString text, QString lang) const;

private:
    // Calls `name`; the answer when it is a dictionary, an empty one otherwise.
    static QCoro::Task<QVariantMap> call(QString name, QVariantMap request);
};
