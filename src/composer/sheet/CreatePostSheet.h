#pragma once

#include "ComposerKind.h"
#include "ComposerPublisher.h"

#include "drafts/ComposerDraft.h"
#include "session/User.h"
#include "state/FeedViewModel.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <memory>
#include <optional>

// The composer's state: what kind of post the rider writes, its vehicle category, its caption and
// the picked movie or image, kept as a draft of the signed-in account and restored at each opening.
// Publishing hands the post to the feed state and closes the sheet at once. Every decision is here,
// so a test drives the composer without drawing it. Main thread.
class CreatePostSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The feed state that publishes; null publishes nothing.
    Q_PROPERTY(FeedViewModel *feed READ feed WRITE setFeed NOTIFY feedChanged)
    // The kind's raw value: "Video" (at first), "Bild" or "Text".
    Q_PROPERTY(QString kind READ kindRaw WRITE setKindRaw NOTIFY kindChanged)
    // The post's vehicle category as a raw value ("E_SCOOTER").
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    // The title, description or text as the rider typed it; empty at first.
    Q_PROPERTY(QString caption READ caption WRITE setCaption NOTIFY captionChanged)
    // The caption's length in characters as a reader counts them, untrimmed.
    Q_PROPERTY(int captionLength READ captionLength NOTIFY captionChanged)
    // The movie that would be published; empty while none is picked.
    Q_PROPERTY(QUrl videoUrl READ videoUrl NOTIFY mediaChanged)
    // Counts the movies the sheet has held: the draft movie is always the same file, so a new pick
    // or an edit gives a new count at the same address (a preview must read the file again).
    Q_PROPERTY(int videoRevision READ videoRevision NOTIFY mediaChanged)
    // The image that would be published, as the address of its copy in the temporary folder; empty
    // while none is picked (or its copy could not be written).
    Q_PROPERTY(QUrl imageSource READ imageSource NOTIFY mediaChanged)
    // A picked item is being loaded, or an edit of the draft movie prepared.
    Q_PROPERTY(bool isLoadingMedia READ isLoadingMedia NOTIFY loadingChanged)
    // The draft holds an edit whose rendering an end of the app cut off: it is being rendered again,
    // and the draft movie shows once it is done.
    Q_PROPERTY(bool isPreparingEdit READ isPreparingEdit NOTIFY loadingChanged)
    // The message for the rider, under the picker or under the caption; empty when there is none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The message is about the media the rider just picked, so it shows by the picker, where the
    // rider looks; false for a message about publishing.
    Q_PROPERTY(bool errorConcernsMedia READ errorConcernsMedia NOTIFY errorTextChanged)
    // The video editor covers the sheet.
    Q_PROPERTY(bool showEditor READ showEditor WRITE setShowEditor NOTIFY showEditorChanged)
    // Where the editor renders an edit: the signed-in rider's draft folder, so that the edit outlives
    // a kill (ComposerDraft::newRenderingPath()); empty while nobody is signed in (the temporary folder).
    Q_PROPERTY(QString renderFolder READ renderFolder NOTIFY stateChanged)
    // The publish button is enabled.
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY stateChanged)
    // The movie is being copied for its upload: the sheet stays open, and takes no second publish,
    // until the copy is made.
    Q_PROPERTY(bool isPublishing READ isPublishing NOTIFY publishingChanged)
    // The picker's label; empty for text posts.
    Q_PROPERTY(QString selectionLabel READ selectionLabel NOTIFY stateChanged)
    // The caption field's prompt.
    Q_PROPERTY(QString captionPlaceholder READ captionPlaceholder NOTIFY kindChanged)
    // The longest video as the hint says it; empty while nobody is signed in.
    Q_PROPERTY(QString maxLengthHint READ maxLengthHint NOTIFY stateChanged)
    // Why the video title keeps the post from being published (too long, too many hashtags); empty
    // while the title breaks no limit, and for the other kinds.
    Q_PROPERTY(QString captionProblem READ captionProblem NOTIFY stateChanged)

public:
    // The longest side of a picked image once it is scaled down.
    static constexpr int imageMaxDimension = 1600;
    static constexpr int imageQuality = 85;

    explicit CreatePostSheet(QObject *parent = nullptr);
    ~CreatePostSheet() override;

    FeedViewModel *feed() const { return m_feed; }
    void setFeed(FeedViewModel *feed);
    // Publishes through `publisher` instead of the feed state (tests).
    void setPublisher(std::unique_ptr<ComposerPublisher> publisher);

    ComposerKind kind() const { return m_kind; }
    void setKind(ComposerKind kind);
    QString kindRaw() const { return ComposerKinds::rawValue(m_kind); }
    void setKindRaw(const QString &raw);
    QString category() const { return m_category; }
    void setCategory(const QString &category);
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    int captionLength() const;
    QUrl videoUrl() const;
    int videoRevision() const { return m_videoRevision; }
    QString videoPath() const { return m_videoPath; }
    QUrl imageSource() const;
    std::optional<QByteArray> imageData() const { return m_imageData; }
    bool isLoadingMedia() const { return m_loads > 0 || m_loadingTake != 0 || m_preparingEdit; }
    bool isPreparingEdit() const { return m_preparingEdit; }
    // The draft is being read at an opening: nothing is published before it is shown.
    bool isLoadingDraft() const { return m_draftLoad != 0; }
    QString errorText() const { return m_errorText; }
    bool errorConcernsMedia() const { return m_errorConcernsMedia; }
    bool showEditor() const { return m_showEditor; }
    void setShowEditor(bool show);
    QString renderFolder() const;
    bool canSubmit() const;
    bool isPublishing() const { return m_publishRun != 0; }
    QString selectionLabel() const;
    QString captionPlaceholder() const;
    QString maxLengthHint() const;
    QString captionProblem() const;

    // The kinds for the picker: each a map of "raw" and "label".
    Q_INVOKABLE QVariantList kinds() const;

    // The sheet opens: everything starts over in the video kind with `defaultCategory`, then the
    // signed-in account's draft comes back (caption, movie, image) once it is read on a worker. A
    // caption typed or media picked before it arrives wins over the draft's.
    Q_INVOKABLE void open(const QString &defaultCategory);
    // The sheet closes without publishing: the draft stays; a movie that only this sheet held goes,
    // a draft still being read is not shown, and a publish whose movie is still being copied is
    // given up (its copy goes, nothing is sent).
    Q_INVOKABLE void close();
    // A movie or image the rider picked (a local file); an empty address changes nothing.
    Q_INVOKABLE void loadPickedVideo(const QUrl &file);
    Q_INVOKABLE void loadPickedImage(const QUrl &file);
    // The editor's outcome: the rendered movie becomes the picked one (and the draft's).
    Q_INVOKABLE void editorDone(const QUrl &renderedFile);
    // Publishes the post and closes, or stays open and says why not. A video post first copies the
    // draft movie for its upload on a worker; the sheet closes once the copy is handed over.
    Q_INVOKABLE void submit();

    // The running loads and restores (tests wait for them).
    QCoro::Task<> loadPickedVideoTask(QString sourcePath);
    QCoro::Task<> loadPickedImageTask(QUrl picked);

Q_SIGNALS:
    void feedChanged();
    void kindChanged();
    void categoryChanged();
    void captionChanged();
    void mediaChanged();
    void loadingChanged();
    void errorTextChanged();
    void showEditorChanged();
    void stateChanged();
    void publishingChanged();
    // The sheet is to close (after publishing); the host hides it.
    void closeRequested();

private:
    using Self = QPointer<CreatePostSheet>;

    std::optional<User> currentUser() const;
    // The signed-in rider's uid; none while nobody is signed in.
    std::optional<QString> riderUid() const;
    enum class ErrorAbout { publishing, media };
    void setErrorText(const QString &text, ErrorAbout about = ErrorAbout::publishing);
    void setLoading(int delta);
    // Sets the movie; `owned` marks a temporary copy that only this sheet holds.
    void setVideo(const QString &path, bool owned);
    void dropOwnedVideo();
    // Sets the image and has the copy the sheet shows written on a worker; the earlier copy goes.
    void setImage(std::optional<QByteArray> jpeg);
    void dropImagePreview();
    static QCoro::Task<> runWritePreview(Self self, quint64 request, QByteArray jpeg);
    void restoreDraft();
    // Shows the draft of `uid` once read, unless the sheet closed or opened anew, or another rider
    // signed in meanwhile; what the rider changed since the opening stays.
    static QCoro::Task<> runLoadDraft(Self self, quint64 load, QString uid, bool sweep);
    void endDraftLoad();
    // The draft of `uid` holds a pending edit: the sheet shows it being prepared until it is rendered.
    void prepareEdit(const QString &uid);
    void setPreparingEdit(bool preparing);
    void pendingEditEnded(const QString &uid, const ComposerDraft::StoredVideo &outcome);
    // A new movie comes (picked or edited): it is the sheet's next take, loading until it ends.
    quint64 beginMovieTake();
    void endMovieTake(quint64 take);
    bool isCurrentTake(quint64 take) const { return take == m_movieTake; }

    static QCoro::Task<> runLoadVideo(Self self, QString sourcePath);
    // Stores the movie at `path` as the draft of `rider`, the rider signed in when the take began
    // (none: the sheet alone holds it); it becomes the sheet's movie unless a later take came first
    // or another rider signed in. `sheetsFile`: `path` is a file of the sheet's (a temporary copy, a
    // rendering), which goes once the draft holds the movie; otherwise it is where the rider picked
    // the movie, and stays.
    static QCoro::Task<> runTakeMovie(Self self, quint64 take, QString path, std::optional<QString> rider,
                                      bool sheetsFile);
    static QCoro::Task<> runLoadImage(Self self, QUrl picked);
    // Copies the draft movie at `draft` for the upload on a worker, then hands the copy over (with
    // the version of the draft it was made from) and closes, unless the sheet closed or another rider
    // signed in meanwhile.
    static QCoro::Task<> runPublishVideo(Self self, quint64 run, QString draft, VehicleCategory category,
                                         QString caption, User user, quint64 draftVersion);
    void endPublish();
    // The draft of `uid` was cleared at `version`: a publish of that very draft, still copying its
    // movie, sends nothing twice and the sheet closes as after a publish; otherwise the sheet shows
    // what an opening would show now, keeping the kind, the category and what is still on its way.
    void draftCleared(const QString &uid, quint64 version);
    // The editor keeps the draft movie it works on (ComposerDraft::hold()) while it covers the sheet.
    void holdDraftForEditor(bool hold);

    QPointer<FeedViewModel> m_feed;
    std::unique_ptr<ComposerPublisher> m_publisher;
    ComposerKind m_kind = ComposerKind::video;
    QString m_category = QStringLiteral("E_SCOOTER");
    QString m_caption;
    QString m_videoPath;
    // The movie is a temporary copy (not the account's draft) and goes with the sheet.
    bool m_videoOwned = false;
    int m_videoRevision = 0;
    std::optional<QByteArray> m_imageData;
    // The picture the sheet shows: a file of its own, so the view reads it like any local picture
    // (a data: address would take the megabytes through the network layer of the picture loader).
    // Empty until its write on a worker ends.
    QString m_imagePreview;
    // Counts the pictures whose copy was asked for: a copy written for an earlier one is removed.
    quint64 m_previewRequest = 0;
    // Counts the draft reads started; the one whose draft is awaited, 0 when none.
    quint64 m_draftLoads = 0;
    quint64 m_draftLoad = 0;
    // What the rider changed since the sheet opened: the draft arriving later leaves it as it is.
    bool m_captionEdited = false;
    bool m_videoChanged = false;
    bool m_imageChanged = false;
    // Image loads under way.
    int m_loads = 0;
    // Counts the movies given to the sheet; a movie of an earlier take is dropped when it arrives, so
    // the last one wins however long each copy takes.
    quint64 m_movieTake = 0;
    // The take whose movie is on its way; 0 when none.
    quint64 m_loadingTake = 0;
    // Counts the video publishes started; the one whose copy is under way, 0 when none. A copy that
    // ends for a run given up (the sheet closed or opened anew) is removed, never sent.
    quint64 m_publishRuns = 0;
    quint64 m_publishRun = 0;
    // The draft version that publish took (ComposerDraft::version()).
    quint64 m_publishVersion = 0;
    // The draft's pending edit is being rendered again (PendingEditRenderer).
    bool m_preparingEdit = false;
    // The rider whose draft movie the editor holds; none while it holds nothing.
    std::optional<QString> m_editorHold;
    QString m_errorText;
    bool m_errorConcernsMedia = false;
    bool m_showEditor = false;
};
