#pragma once

#include "grid/ProfileMediaGridModel.h"

#include "core/Cancellation.h"
#include "core/KeyedTask.h"
#include "data/records/Post.h"
#include "data/records/ShortVideo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

// The state of the own profile tab: the signed-in rider's short videos and posts, re-read every
// 10 s while the tab is shown, the uploads under way merged in, the pins (at most three in all),
// the likes total and the username rule. The rider's record itself is the session's
// (AuthViewModel.currentUser); every message goes to the session's toast. Main thread only.
class OwnProfileState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The tab is on screen: own content loads now and every 10 s; false stops the loading (the lists
    // keep what they hold).
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // The grid of own videos (uploads included) and posts, with the pin controls.
    Q_PROPERTY(ProfileMediaGridModel *media READ media CONSTANT)
    // The likes of the shown videos and the loaded posts together.
    Q_PROPERTY(qint64 likeTotal READ likeTotal NOTIFY contentChanged)
    // The username may be changed now (true while nobody is signed in).
    Q_PROPERTY(bool usernameChangeAllowed READ usernameChangeAllowed NOTIFY usernameRuleChanged)
    // The day from which it may be changed again; empty while it may be changed now.
    Q_PROPERTY(QString usernameChangeDate READ usernameChangeDate NOTIFY usernameRuleChanged)
    // The community tools screen (ProfileMenuSlots "communityTools"); empty while the app has none.
    Q_PROPERTY(QUrl communityToolsView READ communityToolsView CONSTANT)
    // The weekly suggestion (ProfileMenuSlots "weeklySuggestion"), which the help page opens; empty
    // while the app has none.
    Q_PROPERTY(QUrl weeklySuggestionView READ weeklySuggestionView CONSTANT)
    // The rider has a banner address stored (also one that is no web address).
    Q_PROPERTY(bool hasBanner READ hasBanner NOTIFY recordChanged)
    // The banner's address when it is a web address; empty otherwise (the placeholder shows).
    Q_PROPERTY(QString bannerImage READ bannerImage NOTIFY recordChanged)
    // A username sent by saveUsername() is on its way to the backend.
    Q_PROPERTY(bool usernameSaving READ usernameSaving NOTIFY usernameSaveChanged)
    // Why the backend refused the last username sent; empty until then, and again once the rider
    // edits the name (clearUsernameError()) or sends another.
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY usernameSaveChanged)

public:
    static constexpr qint64 reloadIntervalMs = 10'000;

    explicit OwnProfileState(QObject *parent = nullptr);
    ~OwnProfileState() override;

    bool active() const { return m_active; }
    void setActive(bool active);
    ProfileMediaGridModel *media() const { return m_media; }
    qint64 likeTotal() const;
    bool usernameChangeAllowed() const { return m_usernameChangeAllowed; }
    QString usernameChangeDate() const { return m_usernameChangeDate; }
    QUrl communityToolsView() const;
    QUrl weeklySuggestionView() const;
    bool hasBanner() const;
    QString bannerImage() const;
    // An own video of the grid as its document fields plus "id"; empty when the grid has none.
    Q_INVOKABLE QVariantMap ownVideo(const QString &id) const;

    const QList<ShortVideo> &myVideos() const { return m_myVideos; }
    const QList<Post> &myPosts() const { return m_myPosts; }
    // The videos the grid shows: the loaded ones with the uploads under way merged in.
    QList<ShortVideo> ownVideos() const;

    // Pins or unpins the item of `kind` ("video", anything else is a post) and `id`. A fourth pin is
    // refused with the limit toast and sends nothing; a refused call shows its description.
    QCoro::Task<> toggleSpotlight(QString kind, QString id);
    Q_INVOKABLE void startToggleSpotlight(const QString &kind, const QString &id);
    // Whether the username editor may send `draft`.
    Q_INVOKABLE static bool usernameDraftFits(const QString &draft);
    // Reads the clock again for the username rule (the tab calls it when it comes on screen).
    Q_INVOKABLE void refreshUsernameRule();
    bool usernameSaving() const { return m_usernameSaving; }
    QString usernameError() const { return m_usernameError; }
    // Sends `draft` exactly as typed as the new username (ignored while one is on its way): the
    // session stores it and emits usernameSaved(), or the refusal becomes usernameError.
    QCoro::Task<> saveUsername(QString draft);
    Q_INVOKABLE void startSaveUsername(const QString &draft);
    Q_INVOKABLE void clearUsernameError();

Q_SIGNALS:
    void activeChanged();
    void contentChanged();
    void usernameRuleChanged();
    void recordChanged();
    void usernameSaveChanged();
    // The username sent by saveUsername() is stored.
    void usernameSaved();

private:
    static QCoro::Task<> runLoader(QPointer<OwnProfileState> self, QString uid, CancellationToken token);
    void onSessionChanged();
    void restartLoader();
    void setContent(std::optional<QList<ShortVideo>> videos, std::optional<QList<Post>> posts);
    void updateGrid();
    QString signedInUid() const;

    bool m_active = false;
    QList<ShortVideo> m_myVideos;
    QList<Post> m_myPosts;
    ProfileMediaGridModel *m_media;
    bool m_usernameChangeAllowed = true;
    QString m_usernameChangeDate;
    bool m_usernameSaving = false;
    QString m_usernameError;
    KeyedTask<QString, void> m_loader;
};
