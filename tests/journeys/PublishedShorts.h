#pragma once

#include <QSize>
#include <QString>
#include <QVideoFrame>

#include <functional>

class JourneyApp;
class QObject;
class QQuickItem;

// Many shorts on the embedded video host, published as a rider publishes them, a rider's swipes
// through them, and a look at what their players cost: for the journeys and the benchmark of a
// feed of many shorts.
namespace publishedshorts {

// Makes a portrait movie of `seconds` with a moving test picture of `size` at `path` with the ffmpeg
// command at `ffmpeg`; empty, with `error` set, when it cannot. The small default decodes quickly;
// a phone films 720 × 1280 or 1080 × 1920 at 30 pictures a second.
QString makeMovie(const QString &ffmpeg, const QString &path, QString *error, QSize size = QSize(180, 320),
                  int picturesPerSecond = 15, int seconds = 1);
// The same with a sound track (AAC, a tone), as a phone films: H.264 with AAC.
QString makeMovieWithSound(const QString &ffmpeg, const QString &path, QString *error, QSize size, int seconds);

// Publishes `count` shorts of copies of `movie` as the signed-in rider through the feed's own
// upload path (length check, compression, upload to the embedded video host, finalisation), one
// after the other, and waits until the host has made each of them ready. False, with the app's
// failure saying why, when one does not get there.
bool publish(JourneyApp &app, const QString &movie, int count);

// Stores `count` further shorts of the rider's newest published one, each older than the last, as
// if the rider had published the same movie again: a long feed without uploading each. False when
// nothing is published yet.
bool storeCopiesOfPublished(JourneyApp &app, int count);

// The shown pager and what it says of its pages.
struct Pager
{
    QQuickItem *list = nullptr;
    QObject *state = nullptr;

    // The first pager shown in the app; empty when none is.
    static Pager of(JourneyApp &app);

    // The row of the active page; -1 while there is none.
    int activeIndex() const;
    // The id of the active short; empty while there is none.
    QString activeId() const;
    // The page of the short `id`, once the list has built it.
    QQuickItem *page(const QString &id) const;
    // The short whose page lies in the middle of the pager's area; empty when none does.
    QString shortInTheMiddle() const;
    // The player of the active page, once its page holds one.
    QQuickItem *activePlayer() const;
    // The active page's player has loaded its movie and shows a picture of it.
    bool activeShortShows() const;
    // The active page shows a picture of its short: its video's, or the still that stands in for
    // the video until the video shows one.
    bool activePageShowsPicture() const;
    // The picture the active page's player shows; invalid while it shows none.
    QVideoFrame shownFrame() const;
    // The list rests on a page.
    bool atRest() const;
};

// Drags the page on screen up by more than half a page, as a finger does, and waits until the
// pager rests on the next page; `lifted` runs as the finger lifts.
bool swipeUp(JourneyApp &app, const std::function<void()> &lifted = {});
// The same downwards, back to the page before.
bool swipeDown(JourneyApp &app);
// Drags the last page up as far as a swipe goes, as a rider who wants more does, and waits until
// the pager rests on it again.
bool swipePastTheEnd(JourneyApp &app);

// The active short's movie plays: the pictures it shows run on through its end and from its start
// again, `loops` times.
bool keepsPlaying(JourneyApp &app, int loops);

// The players of Qt Multimedia that the screens hold now.
int livePlayers();
// The most of them held at any one moment since the process started (or the last reset), also
// between two looks at livePlayers().
int mostLivePlayers();
// The most players in the process at any one moment: those held and those whose thread still tears
// their decoder down.
int mostPlayersWithThoseEnding();
void resetMostLivePlayers();
// The threads of this process now: all of them, and those of players ("video player").
int threads();
int playerThreads();

} // namespace publishedshorts
