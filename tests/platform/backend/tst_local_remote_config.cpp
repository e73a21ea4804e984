/*
 * Exercises the local remote configuration, where a value passes through two stages:
 * setRemoteValue or setRemoteValues publishes it, and fetchAndActivate puts it in force. Until
 * then value answers from the defaults, or with an empty static value if there is none. The typed
 * getters are checked against a table of published values. Tests that read a remote value
 * therefore have to activate it first.
 */
#include "BackendErrorOf.h"
#include "backend/local/LocalRemoteConfig.h"
#include "testing/TaskProbe.h"
#include "TestRunner.h"

#include <QTest>

#include <optional>

// These let the types travel inside a QVariant; typedReadings passes its optionals that way
// through addColumn and QFETCH.
Q_DECLARE_METATYPE(RemoteConfigSource)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)

class LocalRemoteConfigTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Walks one key through default, remote and default again, and checks at each step where the
    // value came from.
    void defaultsHoldUntilFetchedValuesAreActivated()
    {
        LocalRemoteConfig config;
        config.setDefaults({{QStringLiteral("sos_relay_enabled"), false}});
        config.setDefaults({{QStringLiteral("max_video_seconds"), 120}});
        config.setRemoteValues({{QStringLiteral("sos_relay_enabled"), true}, {QStringLiteral("extra"), 2.5}});

        QCOMPARE(config.value(QStringLiteral("sos_relay_enabled")).source(), RemoteConfigSource::Default);
        QVERIFY(!config.value(QStringLiteral("sos_relay_enabled")).boolValue());
        // A second set of defaults adds to the first.
        QCOMPARE(config.value(QStringLiteral("max_video_seconds")).integerValue(), std::optional<qint64>(120));
        // Published but not activated, and without a default, so the key still counts as having no
        // value.
        QCOMPARE(config.value(QStringLiteral("extra")).source(), RemoteConfigSource::Static);

        QVERIFY(awaitTask(config.fetchAndActivate()));
        QCOMPARE(config.value(QStringLiteral("sos_relay_enabled")).source(), RemoteConfigSource::Remote);
        QVERIFY(config.value(QStringLiteral("sos_relay_enabled")).boolValue());
        QCOMPARE(config.value(QStringLiteral("extra")).doubleValue(), std::optional<double>(2.5));
        QCOMPARE(config.value(QStringLiteral("max_video_seconds")).source(), RemoteConfigSource::Default);
        // The result tells whether the activation changed anything: nothing new was published
        // since the last one, so it is false.
        QVERIFY(!awaitTask(config.fetchAndActivate()));

        // A value withdrawn on the backend falls back to its default at the next activation.
        config.setRemoteValues({});
        QVERIFY(awaitTask(config.fetchAndActivate()));
        QCOMPARE(config.value(QStringLiteral("sos_relay_enabled")).source(), RemoteConfigSource::Default);
    }

    // Publishes false over an active true and lets the fetch fail: true must stay in force. The
    // next fetch, with the failure used up, brings the false.
    void aFailedFetchKeepsTheValuesInForce()
    {
        LocalRemoteConfig config;
        config.setRemoteValue(QStringLiteral("sos_relay_enabled"), true);
        awaitTask(config.fetchAndActivate());
        config.setRemoteValue(QStringLiteral("sos_relay_enabled"), false);
        config.failNext(BackendCode::Unavailable);

        const auto error = backendErrorOf(config.fetchAndActivate());
        QVERIFY(error);
        QVERIFY(error->is(ErrorDomain::remoteConfig, BackendCode::Unavailable));
        QVERIFY(config.value(QStringLiteral("sos_relay_enabled")).boolValue());
        QVERIFY(awaitTask(config.fetchAndActivate()));
        QVERIFY(!config.value(QStringLiteral("sos_relay_enabled")).boolValue());
    }

    void typedReadings_data()
    {
        QTest::addColumn<QVariant>("published");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<std::optional<qint64>>("integer");
        QTest::addColumn<std::optional<double>>("number");

        const std::optional<qint64> noInteger;
        const std::optional<double> noNumber;
        // A boolean has no numeric reading, while the text 1 below reads as true and as a number.
        QTest::newRow("true") << QVariant(true) << true << noInteger << noNumber;
        QTest::newRow("YES") << QVariant(QStringLiteral("YES")) << true << noInteger << noNumber;
        QTest::newRow("on") << QVariant(QStringLiteral("on")) << true << noInteger << noNumber;
        QTest::newRow("1") << QVariant(QStringLiteral("1")) << true << std::optional<qint64>(1) << std::optional<double>(1);
        QTest::newRow("0") << QVariant(0) << false << std::optional<qint64>(0) << std::optional<double>(0);
        // Words outside the accepted set read as false and do not raise an error.
        QTest::newRow("enabled") << QVariant(QStringLiteral("enabled")) << false << noInteger << noNumber;
        // Empty text gives no number at all, which keeps it apart from a published 0.
        QTest::newRow("empty") << QVariant(QString()) << false << noInteger << noNumber;
        // Being nonzero does not make a number true: 1 does, 90 does not.
        QTest::newRow("90") << QVariant(90) << false << std::optional<qint64>(90) << std::optional<double>(90);
        // Blanks around a number are ignored; text after it, as in the last row, spoils it.
        QTest::newRow(" 45 ") << QVariant(QStringLiteral(" 45 ")) << false << std::optional<qint64>(45)
                              << std::optional<double>(45);
        QTest::newRow("90.7 cut toward zero") << QVariant(90.7) << false << std::optional<qint64>(90)
                                              << std::optional<double>(90.7);
        // Cutting toward zero gives -2, where rounding down would give -3.
        QTest::newRow("-2.5") << QVariant(-2.5) << false << std::optional<qint64>(-2) << std::optional<double>(-2.5);
        // The comparison with 0.1 is exact, so the value must come back as the very same double
        // and not with digits lost.
        QTest::newRow("0.1 keeps its shortest text") << QVariant(0.1) << false << std::optional<qint64>(0)
                                                     << std::optional<double>(0.1);
        // A signed 64-bit integer ends near 9.2e18, so there is no integer reading, while the
        // double remains.
        QTest::newRow("beyond 64 bits") << QVariant(QStringLiteral("1e30")) << false << noInteger
                                        << std::optional<double>(1e30);
        QTest::newRow("nan") << QVariant(QStringLiteral("nan")) << false << noInteger << noNumber;
        QTest::newRow("inf") << QVariant(QStringLiteral("inf")) << false << noInteger << noNumber;
        QTest::newRow("12 seconds") << QVariant(QStringLiteral("12 seconds")) << false << noInteger << noNumber;
    }

    // Publishes one value and reads it through all three getters, since each applies its own rule
    // to the same value.
    void typedReadings()
    {
        QFETCH(QVariant, published);
        QFETCH(bool, flag);
        QFETCH(std::optional<qint64>, integer);
        QFETCH(std::optional<double>, number);

        LocalRemoteConfig config;
        config.setRemoteValue(QStringLiteral("key"), published);
        awaitTask(config.fetchAndActivate());
        const RemoteConfigValue value = config.value(QStringLiteral("key"));
        QCOMPARE(value.boolValue(), flag);
        QCOMPARE(value.integerValue(), integer);
        QCOMPARE(value.doubleValue(), number);
    }

    void aKeyWithoutAnyValueReadsEmpty()
    {
        // The configuration is a temporary that is gone after this statement, so the returned
        // value must own what the checks below read.
        const RemoteConfigValue value = LocalRemoteConfig().value(QStringLiteral("missing"));
        QCOMPARE(value.source(), RemoteConfigSource::Static);
        QCOMPARE(value.stringValue(), QString());
        QVERIFY(!value.boolValue());
        QVERIFY(!value.integerValue());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LocalRemoteConfigTest)
#include "tst_local_remote_config.moc"
