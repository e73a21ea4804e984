/*
 * Tests the value types and rules behind a user record: reading and writing documents, age modes,
 * username forms and bio cleaning. They are plain functions on values, so no platform, session or
 * event loop is set up. Reading is lenient, with wrong or missing values falling back to defaults,
 * and writing must produce a form that reads back equal. Age tests use a fixed present, so their
 * edges do not move with the calendar.
 */
#include "session/AuthRepository.h"
#include "session/User.h"
#include "session/UsernameRules.h"
#include "TestRunner.h"

#include <QDate>
#include <QDateTime>
#include <QTest>
#include <QTimeZone>

namespace {

// Noon UTC on 15 June 2026. The birth dates in ageModes_data() are chosen around this day, so
// changing it shifts every edge there.
const qint64 now = QDateTime(QDate(2026, 6, 15), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch();

// Whole days since 1970-01-01, negative for earlier dates.
qint64 epochDay(const QDate &date)
{
    return QDate(1970, 1, 1).daysTo(date);
}

} // namespace

class UserRecordTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void anEmptyDocumentGivesTheDefaults()
    {
        const User user = User::fromDocument(QStringLiteral("u1"), {});
        QCOMPARE(user.uid, QStringLiteral("u1"));
        QVERIFY(user.displayName.isEmpty());
        QCOMPARE(user.role, UserRole::member);
        QCOMPARE(user.ageMode, AgeMode::select);
        QCOMPARE(user.followListVisibility, QStringLiteral("EVERYONE"));
        QCOMPARE(user.chatRequestsPrivacy, QStringLiteral("EVERYONE"));
        QVERIFY(!user.avatarUrl && !user.bannerUrl && !user.fcmToken && !user.usernameChangedAtEpochMillis);
        QVERIFY(!user.isBanned && !user.isVerified && !user.isModerator);
        NewUserFields fields;
        fields.uid = QStringLiteral("u1");
        // The two ways to build a record must share their defaults: an empty document equals a new
        // user with only the uid set.
        QCOMPARE(user, makeRegisteredUser(fields));
    }

    // Each row gives a raw document, one field name and the value that field must have after the
    // record is read and written again.
    void fieldsReadLeniently_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");

        const QString name = QStringLiteral("Rider");
        QTest::newRow("display name falls back to username") << QVariantMap{{"username", name}} << "displayName" << QVariant(name);
        QTest::newRow("numeric display name falls back") << QVariantMap{{"username", name}, {"displayName", 5}} << "displayName"
                                                         << QVariant(name);
        // Falling back to the username is for a missing or non-text display name; an empty text is
        // a valid value and stays empty.
        QTest::newRow("empty display name stays") << QVariantMap{{"username", name}, {"displayName", QString("")}}
                                                  << "displayName" << QVariant(QString(""));
        // Numbers are cut, not rounded: 12.9 becomes 12. Text is not parsed, so "12" in the next
        // row counts as 0.
        QTest::newRow("fraction is cut") << QVariantMap{{"followerCount", 12.9}} << "followerCount" << QVariant(qint64(12));
        QTest::newRow("text count is 0") << QVariantMap{{"followerCount", QString("12")}} << "followerCount" << QVariant(qint64(0));
        QTest::newRow("lower-case role is member") << QVariantMap{{"role", QString("admin")}} << "role" << QVariant(QString("MEMBER"));
        QTest::newRow("odd case age mode is select") << QVariantMap{{"ageMode", QString("Kids")}} << "ageMode"
                                                     << QVariant(QString("SELECT"));
        QTest::newRow("null banner") << QVariantMap{{"bannerUrl", QVariant::fromValue(nullptr)}} << "bannerUrl"
                                     << QVariant::fromValue(nullptr);
        QTest::newRow("numeric flag is false") << QVariantMap{{"isBanned", 1}} << "isBanned" << QVariant(false);
        // Unknown texts are dropped one by one, and matching is case-sensitive, so "moped" goes. A
        // non-text entry, as in the next row, empties the whole list.
        QTest::newRow("categories drop unknown texts")
            << QVariantMap{{"vehicleCategories", QVariantList{"E_BIKE", "moped", "OTHER"}}} << "vehicleCategories"
            << QVariant(QVariantList{"E_BIKE", "OTHER"});
        QTest::newRow("categories with a number are none")
            << QVariantMap{{"vehicleCategories", QVariantList{"E_BIKE", 3}}} << "vehicleCategories" << QVariant(QVariantList{});
        QTest::newRow("badge with only an id")
            << QVariantMap{{"profileBadges", QVariantList{QVariantMap{{"id", "b1"}}}}} << "profileBadges"
            << QVariant(QVariantList{QVariantMap{{"id", "b1"}, {"name", ""}, {"imageUrl", ""}}});
        QTest::newRow("badges as one dictionary are none")
            << QVariantMap{{"profileBadges", QVariantMap{{"id", "b1"}}}} << "profileBadges" << QVariant(QVariantList{});
    }

    void fieldsReadLeniently()
    {
        QFETCH(QVariantMap, data);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        // The comparison uses the written form, so a single table can cover fields of different
        // types.
        const QVariantMap written = User::fromDocument(QStringLiteral("u"), data).asFirestoreData();
        QCOMPARE(written.value(field), expected);
    }

    void aWrittenRecordReadsBackTheSame()
    {
        // Fills optional fields, enums and a badge with values other than the defaults, so that a
        // field lost in writing or reading shows up as a difference.
        NewUserFields fields;
        fields.uid = QStringLiteral("u");
        fields.username = QStringLiteral("Ann");
        fields.usernameLower = QStringLiteral("ann");
        fields.usernameChangedAtEpochMillis = 5;
        fields.ageMode = AgeMode::kids;
        fields.vehicleCategories = {VehicleCategory::simson};
        fields.role = UserRole::moderator;
        fields.avatarUrl = QStringLiteral("https://a/b.jpg");
        User user = makeRegisteredUser(fields);
        user.profileBadges = {{QStringLiteral("b"), QStringLiteral("Helper"), QStringLiteral("https://i"), QStringLiteral("COMMUNITY")}};
        user.isModerator = true;
        QCOMPARE(User::fromDocument(QStringLiteral("u"), user.asFirestoreData()), user);
    }

    void ageModes_data()
    {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<int>("expected"); // -1: refused
        // This birthday falls on the day after the fixed present, so the age is still 11 and the
        // answer is no mode.
        QTest::newRow("11 years 364 days") << QDate(2014, 6, 16) << -1;
        QTest::newRow("exactly 12") << QDate(2014, 6, 15) << int(AgeMode::kids);
        QTest::newRow("exactly 14") << QDate(2012, 6, 15) << int(AgeMode::select);
        // Reaches 18 one day later, so the age is still 17 and the mode is select. The row below
        // is 18 that very day.
        QTest::newRow("one day short of 18") << QDate(2008, 6, 16) << int(AgeMode::select);
        QTest::newRow("exactly 18") << QDate(2008, 6, 15) << int(AgeMode::pro);
        QTest::newRow("born in the future") << QDate(2030, 1, 1) << -1;
    }

    void ageModes()
    {
        QFETCH(QDate, birth);
        QFETCH(int, expected);
        const std::optional<AgeMode> mode = ageModeForBirthDay(epochDay(birth), now);
        // A missing mode is turned into -1, so refusals fit in the same integer column as the
        // modes.
        QCOMPARE(mode ? int(*mode) : -1, expected);
    }

    void unreachableBirthDaysGiveNoAge()
    {
        // Day counts this extreme have no calendar date, and turning them into milliseconds would
        // overflow 64 bits. They must give no age and not a wrapped one.
        QVERIFY(!ageModeForBirthDay(std::numeric_limits<qint64>::min(), now));
        QVERIFY(!ageModeForBirthDay(std::numeric_limits<qint64>::max(), now));
    }

    void usernameForms_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<bool>("valid");
        QTest::newRow("spaces only") << "   " << "" << false;
        QTest::newRow("two letters") << "ab" << "ab" << false;
        QTest::newRow("inner space") << "ab cd" << "ab cd" << false;
        QTest::newRow("hyphen") << "ab-cd" << "ab-cd" << false;
        // One letter over the limit of 24 accepted in the next row. Normalizing does not shorten
        // the name, it only fails the form check.
        QTest::newRow("25 letters") << QString(25, QLatin1Char('a')) << QString(25, QLatin1Char('a')) << false;
        QTest::newRow("24 letters") << QString(24, QLatin1Char('a')) << QString(24, QLatin1Char('a')) << true;
        QTest::newRow("diacritics, digits, _ and .") << " Jürgen_2.0\n" << "Jürgen_2.0" << true;
        // Compatibility folding turns the full-width letters into plain ones. The form is checked
        // on the normalized text, so the typed variant is accepted.
        QTest::newRow("full-width letters fold") << "ＲＩＤＥＲ" << "RIDER" << true;
    }

    void usernameForms()
    {
        QFETCH(QString, typed);
        QFETCH(QString, normalized);
        QFETCH(bool, valid);
        QCOMPARE(normalizeUsername(typed), normalized);
        QCOMPARE(hasUsernameForm(normalizeUsername(typed)), valid);
    }

    void lowerCaseFormIgnoresTheDeviceLanguage()
    {
        // Turkish casing rules would turn "I" into a dotless "ı", and the same name would then get
        // a different lower-case form on such a device.
        QCOMPARE(usernameLowerForm(QStringLiteral("IRMAK")), QStringLiteral("irmak"));
    }

    void bioCleaning()
    {
        // Whitespace is removed at both ends only; the line break between the words stays.
        QCOMPARE(AuthRepository::cleanBio(QStringLiteral("\t  Hello\nrider\r")), QStringLiteral("Hello\nrider"));
        QCOMPARE(AuthRepository::cleanBio(QString(200, QLatin1Char('x'))), QString(150, QLatin1Char('x')));
        // Three emoji and two joiners make eight UTF-16 units but one visible character. After 149
        // letters it is the 150th and stays whole, while "yz" is cut.
        const QString family = QStringLiteral("👩‍👩‍👧");
        const QString bio = QString(149, QLatin1Char('x')) + family + QStringLiteral("yz");
        QCOMPARE(AuthRepository::cleanBio(bio), QString(149, QLatin1Char('x')) + family);
        // A flag after an emoji is one character: at 150 it stays whole, past 150 it goes whole.
        const QString scooterAndFlag = QStringLiteral("🛵🇩🇪");
        QCOMPARE(AuthRepository::cleanBio(QString(148, QLatin1Char('x')) + scooterAndFlag),
                 QString(148, QLatin1Char('x')) + scooterAndFlag);
        // The scooter is character 150 and the flag would be 151. Both halves of the flag go, with
        // no lone regional letter left behind.
        QCOMPARE(AuthRepository::cleanBio(QString(149, QLatin1Char('x')) + scooterAndFlag),
                 QString(149, QLatin1Char('x')) + QStringLiteral("🛵"));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(UserRecordTest)
#include "UserRecordTest.moc"
