// Runs random SOS lives against the real ride monitor with a scripted server and a fault schedule
// drawn from each life's seed, checks the invariants after every step, prints every violating seed
// with a shrunk trace, and exits with 1 when any life violated an invariant.
//
//   sos-soak [--lives N] [--seed FIRST] [--life SEED]... [--quiet]
//
// --lives runs the seeds FIRST, FIRST+1, …; --life runs one seed and prints its whole trace (given
// several times, each of them; with --quiet only the traces of violating ones).
#include "SoakLife.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTextStream>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Turns the faults of the failing life back to normal one by one, keeping each change under which
// the life still fails: what remains are the faults the violation needs.
SoakOutcome shrink(quint64 seed, const SoakOutcome &failed)
{
    QSet<int> forced;
    SoakOutcome smallest = failed;
    for (const int call : failed.faultyCalls) {
        QSet<int> attempt = forced;
        attempt.insert(call);
        SoakOutcome outcome = runSoakLife(seed, attempt);
        if (outcome.violated) {
            forced = attempt;
            smallest = outcome;
        }
    }
    return smallest;
}

void printTrace(const SoakOutcome &outcome)
{
    for (const QString &line : outcome.trace)
        out() << "    " << line << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The engine's own warnings (an unreadable ride log and the like) are not the soak's findings.
    QLoggingCategory::setFilterRules(QStringLiteral("quillmere.*=false"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Random SOS lives under network faults, checked step by step."));
    parser.addHelpOption();
    const QCommandLineOption lives(QStringLiteral("lives"), QStringLiteral("How many lives to run."), QStringLiteral("N"),
                                   QStringLiteral("300"));
    const QCommandLineOption first(QStringLiteral("seed"), QStringLiteral("The seed of the first life."),
                                   QStringLiteral("FIRST"), QStringLiteral("1"));
    const QCommandLineOption one(QStringLiteral("life"),
                                 QStringLiteral("Run this seed alone and print its trace (may be repeated)."),
                                 QStringLiteral("SEED"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Print only violations and the summary."));
    parser.addOptions({lives, first, one, quiet});
    parser.process(app);

    if (parser.isSet(one)) {
        bool anyViolated = false;
        for (const QString &value : parser.values(one)) {
            const quint64 seed = value.toULongLong();
            const SoakOutcome outcome = runSoakLife(seed);
            out() << "life " << seed << (outcome.violated ? ": VIOLATION " + outcome.violation : QStringLiteral(": ok"))
                  << '\n';
            if (outcome.violated || !parser.isSet(quiet))
                printTrace(outcome);
            anyViolated = anyViolated || outcome.violated;
        }
        return anyViolated ? 1 : 0;
    }

    bool countOk = false;
    bool seedOk = false;
    const qint64 count = parser.value(lives).toLongLong(&countOk);
    const quint64 from = parser.value(first).toULongLong(&seedOk);
    if (!countOk || count < 1 || !seedOk) {
        out() << "--lives needs a positive number and --seed a seed\n";
        return 2;
    }

    QElapsedTimer elapsed;
    elapsed.start();
    qint64 violations = 0;
    qint64 virtualMs = 0;
    for (qint64 i = 0; i < count; ++i) {
        const quint64 seed = from + quint64(i);
        const SoakOutcome outcome = runSoakLife(seed);
        virtualMs += outcome.lengthMs;
        if (outcome.violated) {
            ++violations;
            const SoakOutcome smallest = shrink(seed, outcome);
            out() << "VIOLATION seed " << seed << ": " << smallest.violation << " (" << outcome.faultyCalls.size()
                  << " faults, " << smallest.faultyCalls.size() << " kept after shrinking; rerun with --life " << seed
                  << ")\n";
            printTrace(smallest);
            out().flush();
        }
        if (!parser.isSet(quiet) && (i + 1) % 1000 == 0) {
            out() << (i + 1) << " lives, " << violations << " violations, " << elapsed.elapsed() / 1000 << " s\n";
            out().flush();
        }
    }
    out() << count << " lives (seeds " << from << "–" << from + quint64(count) - 1 << "), " << violations
          << " violating, " << virtualMs / 3'600'000 << " h of virtual time in " << elapsed.elapsed() / 1000.0
          << " s\n";
    return violations == 0 ? 0 : 1;
}
