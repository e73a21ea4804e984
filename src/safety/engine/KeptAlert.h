#pragma once

#include <QString>

#include <functional>
#include <optional>

// The rider's own alert as this device keeps it across a restart of the app: whose it is, the
// server's incident once confirmed, whether a fall raised it, and when its countdown ends on this
// device's wall clock. One at a time: only this device's own alert, never one another phone of the
// rider raised.
struct KeptAlert
{
    QString uid;
    std::optional<QString> incident;
    bool automatic = false;
    qint64 dispatchAtWallMs = 0;

    // The kept alert; none when nothing is kept. A kept alert that cannot be read back (a damaged
    // file) is never taken for none in silence: it is set aside beside its file and said on the
    // terminal; the rider is told once the server shows whose alert it was (see unreadAlertUntold);
    // then none.
    static std::optional<KeptAlert> load();
    void store() const;
    static void forget();
    // Forgets the kept alert when it is the rider `uid`'s: the account is gone. Copies that an
    // interrupted write left behind go as well, whoever's alert they hold.
    static void forgetOf(const QString &uid);

    // Whether a kept alert could not be read back, in this run or an earlier one, and no rider has
    // been told yet: the pending notice is kept beside the alert's file across restarts. A damaged
    // alert names nobody for sure, so the notice waits for a signed-in rider for whom the server
    // lists a running alert of their own; a rider without one is never told.
    static bool unreadAlertUntold();
    // Tells the signed-in rider in the notifications that their alert could not be taken up again,
    // and forgets the pending notice.
    static void tellUnreadAlert();

    friend bool operator==(const KeptAlert &, const KeptAlert &) = default;
};

// Where this device keeps its rider's alert: in `file`, readable by its owner alone and written with
// a checksum that tells damage apart from absence; `announce` prints a line for the person at the
// terminal. Copies of the file that a killed write left behind are removed; the file never is. A
// notice still pending from an earlier run (see unreadAlertUntold) is taken up again. An
// alert an earlier version kept in the device's settings moves into the file once, when it reads
// back whole; otherwise what the settings held is set aside beside the file and said. Without a
// file (tests that name none) the alert is kept in memory for the platform's life.
void keepAlertsIn(const QString &file, std::function<void(const QString &line)> announce);

// The identifier of the notification that says a kept alert could not be read back; a tap on it
// leads where the rider's own alert is.
inline const QString unreadableKeptAlertNotice = QStringLiteral("quillmere-kept-alert-unreadable");
