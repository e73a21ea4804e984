#include "CreatePostSheet.h"

#include "PickedVideo.h"

#include "drafts/ComposerDraft.h"
#include "drafts/DraftClears.h"
#include "drafts/ComposerFolders.h"
#include "drafts/OwnerOnlyFiles.h"
#include "drafts/TemporaryMovies.h"
#include "video/MovieWork.h"
#include "video/PendingEditRenderer.h"

#include "images/JpegDownscale.h"
#include "pickers/PickedPhoto.h"
#include "session/AuthViewModel.h"
#include "state/FeedViewModel.h"
#include "text/FeatureText.h"
#include "text/Graphemes.h"

#include "Platform.h"
#include "core/WorkerPool.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString loadFailedPrefix = QStringLiteral("Laden fehlgeschlagen: ");

QString draftNotSavedText()
{
    return featureText(QStringLiteral("Der Entwurf konnte nicht gespeichert werden. Das Video bleibt ausgewählt, "
                                      "bis du das Fenster schließt."),
                       QStringLiteral("Your draft could not be saved. The video stays selected until you close "
                                      "this window."));
}

QString editNotPreparedText()
{
    return featureText(QStringLiteral("Deine Bearbeitung konnte nicht erstellt werden. Das Video bleibt, wie es war."),
                       QStringLiteral("Your edit could not be made. The video stays as it was."));
}

// A file the sheet lets go is removed on a worker: the UI thread never waits for the disk, and a
// temporary movie's name is unique, so no later work of the sheet meets it. An edit rendered into the
// draft folder that did not become the draft movie goes the same way.
void removeTemporaryLater(const QString &path)
{
    if (!path.isEmpty())
        (void)QtConcurrent::run(&workerPool(), [path, temporary = ComposerFolders::current().temporary] {
            if (!TemporaryMovies::remove(path, temporary))
                ComposerDraft::discardCopy(path);
        });
}

} // namespace

CreatePostSheet::CreatePostSheet(QObject *parent) : QObject(parent)
{
    for (auto signal : {&CreatePostSheet::kindChanged, &CreatePostSheet::captionChanged, &CreatePostSheet::mediaChanged,
                        &CreatePostSheet::loadingChanged, &CreatePostSheet::publishingChanged})
        connect(this, signal, this, &CreatePostSheet::stateChanged);
    connect(&Platform::current().shared<AuthViewModel>(), &AuthViewModel::currentUserChanged, this,
            &CreatePostSheet::stateChanged);
    connect(&DraftClears::current(), &DraftClears::cleared, this, &CreatePostSheet::draftCleared);
    connect(&Platform::current().shared<PendingEditRenderer>(), &PendingEditRenderer::ended, this,
            &CreatePostSheet::pendingEditEnded);
}

CreatePostSheet::~CreatePostSheet()
{
    holdDraftForEditor(false);
    dropOwnedVideo();
    dropImagePreview();
}

void CreatePostSheet::setFeed(FeedViewModel *feed)
{
    if (feed == m_feed)
        return;
    m_feed = feed;
    m_publisher = std::make_unique<FeedPublisher>(feed);
    Q_EMIT feedChanged();
    Q_EMIT stateChanged();
}

void CreatePostSheet::setPublisher(std::unique_ptr<ComposerPublisher> publisher)
{
    m_publisher = std::move(publisher);
    Q_EMIT stateChanged();
}

void CreatePostSheet::setKind(ComposerKind kind)
{
    if (kind == m_kind)
        return;
    // A change of kind alone keeps the caption whole; the next edit of a video title cuts it.
    m_kind = kind;
    setErrorText({});
    Q_EMIT kindChanged();
}

void CreatePostSheet::setKindRaw(const QString &raw)
{
    if (const std::optional<ComposerKind> kind = ComposerKinds::fromRawValue(raw))
        setKind(*kind);
}

void CreatePostSheet::setCategory(const QString &category)
{
    if (category == m_category || !VehicleCategory::fromRawValue(category))
        return;
    m_category = category;
    Q_EMIT categoryChanged();
}

void CreatePostSheet::setCaption(const QString &caption)
{
    const QString limited = CaptionRules::afterEdit(m_kind, caption);
    if (limited == m_caption) {
        // The field still shows what was typed past the limit: it takes the cut text back.
        if (limited != caption)
            Q_EMIT captionChanged();
        return;
    }
    m_caption = limited;
    m_captionEdited = true;
    if (const std::optional<User> user = currentUser())
        ComposerDraft::saveCaption(user->uid, m_caption);
    Q_EMIT captionChanged();
}

int CreatePostSheet::captionLength() const
{
    return Graphemes::count(m_caption);
}

QUrl CreatePostSheet::videoUrl() const
{
    return m_videoPath.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_videoPath);
}

QUrl CreatePostSheet::imageSource() const
{
    return m_imagePreview.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_imagePreview);
}

void CreatePostSheet::setShowEditor(bool show)
{
    if (show == m_showEditor)
        return;
    m_showEditor = show && !m_videoPath.isEmpty();
    holdDraftForEditor(m_showEditor);
    Q_EMIT showEditorChanged();
}

QString CreatePostSheet::renderFolder() const
{
    const std::optional<QString> rider = riderUid();
    return rider ? ComposerDraft::folderPath(*rider) : QString();
}

void CreatePostSheet::holdDraftForEditor(bool hold)
{
    // A movie only this sheet holds is no draft's; nor is any movie while nobody is signed in.
    const std::optional<QString> rider = hold && !m_videoOwned ? riderUid() : std::nullopt;
    if (rider == m_editorHold)
        return;
    if (m_editorHold)
        ComposerDraft::release(*std::exchange(m_editorHold, std::nullopt));
    if (rider) {
        m_editorHold = rider;
        ComposerDraft::hold(*rider);
    }
}

bool CreatePostSheet::canSubmit() const
{
    return !isPublishing() && !isLoadingDraft() && CaptionRules::canSubmit(m_kind, m_caption, !m_videoPath.isEmpty(),
                                                      m_imageData.has_value(), isLoadingMedia());
}

QString CreatePostSheet::selectionLabel() const
{
    // German only, in every language.
    switch (m_kind) {
    case ComposerKind::video:
        return m_videoPath.isEmpty() ? QStringLiteral("Video auswählen")
                                     : QStringLiteral("Video ausgewählt – tippen zum Ändern");
    case ComposerKind::image:
        return m_imageData ? QStringLiteral("Bild ausgewählt – tippen zum Ändern") : QStringLiteral("Bild auswählen");
    case ComposerKind::text:
        return {};
    }
    return {};
}

QString CreatePostSheet::captionPlaceholder() const
{
    switch (m_kind) {
    case ComposerKind::video:
        return featureText(QStringLiteral("Videotitel (Pflicht, max. 80 Zeichen)"),
                           QStringLiteral("Video title (required, max. 80 characters)"));
    case ComposerKind::image:
        return featureText(QStringLiteral("Beschreibung (optional)"), QStringLiteral("Description (optional)"));
    case ComposerKind::text:
        return featureText(QStringLiteral("Was gibt’s Neues?"), QStringLiteral("What's new?"));
    }
    return {};
}

QString CreatePostSheet::maxLengthHint() const
{
    const std::optional<User> user = currentUser();
    if (!user)
        return {};
    const qint64 seconds =
        m_publisher ? m_publisher->maxVideoSeconds(*user) : FeedViewModel::defaultMaxVideoSeconds;
    return localizedString(QStringLiteral("feed_max_video_length")).arg(seconds);
}

QString CreatePostSheet::captionProblem() const
{
    if (m_kind != ComposerKind::video)
        return {};
    // A title gets too long only by a change of kind: the next edit cuts it to the limit.
    if (captionLength() > CaptionRules::videoTitleLimit)
        return featureText(QStringLiteral("Der Titel ist länger als 80 Zeichen. Kürze ihn, um zu veröffentlichen."),
                           QStringLiteral("The title is longer than 80 characters. Shorten it to publish."));
    if (CaptionRules::hashtagCount(m_caption) > CaptionRules::videoHashtagLimit)
        return featureText(QStringLiteral("Der Titel hat mehr als 3 Hashtags. Entferne welche, um zu veröffentlichen."),
                           QStringLiteral("The title has more than 3 hashtags. Remove some to publish."));
    return {};
}

QVariantList CreatePostSheet::kinds() const
{
    QVariantList list;
    for (ComposerKind kind : ComposerKinds::allCases())
        list.append(QVariantMap{{QStringLiteral("raw"), ComposerKinds::rawValue(kind)},
                                {QStringLiteral("label"), ComposerKinds::label(kind)}});
    return list;
}

std::optional<User> CreatePostSheet::currentUser() const
{
    return Platform::current().shared<AuthViewModel>().currentUser();
}

std::optional<QString> CreatePostSheet::riderUid() const
{
    const std::optional<User> user = currentUser();
    return user ? std::optional<QString>(user->uid) : std::nullopt;
}

void CreatePostSheet::setErrorText(const QString &text, ErrorAbout about)
{
    const bool media = about == ErrorAbout::media && !text.isEmpty();
    if (text == m_errorText && media == m_errorConcernsMedia)
        return;
    m_errorText = text;
    m_errorConcernsMedia = media;
    Q_EMIT errorTextChanged();
}

void CreatePostSheet::setLoading(int delta)
{
    m_loads += delta;
    Q_EMIT loadingChanged();
}

void CreatePostSheet::setVideo(const QString &path, bool owned)
{
    if (path != m_videoPath)
        dropOwnedVideo();
    m_videoPath = path;
    m_videoOwned = owned && !path.isEmpty();
    ++m_videoRevision;
    Q_EMIT mediaChanged();
}

void CreatePostSheet::dropOwnedVideo()
{
    if (m_videoOwned)
        removeTemporaryLater(m_videoPath);
    m_videoOwned = false;
}

void CreatePostSheet::setImage(std::optional<QByteArray> jpeg)
{
    dropImagePreview();
    m_imageData = std::move(jpeg);
    // The picture is the sheet's at once; the copy the view shows follows when written.
    Q_EMIT mediaChanged();
    if (m_imageData)
        runWritePreview(Self(this), m_previewRequest, *m_imageData);
}

void CreatePostSheet::dropImagePreview()
{
    ++m_previewRequest;
    removeTemporaryLater(m_imagePreview);
    m_imagePreview.clear();
}

QCoro::Task<> CreatePostSheet::runWritePreview(Self self, quint64 request, QByteArray jpeg)
{
    // A new name for every picture: the view never shows an earlier one from its cache.
    const QString preview = TemporaryMovies::newPath(TemporaryMovies::pickedPrefix, QStringLiteral(".jpg"));
    std::function<bool()> write = [preview, jpeg] { return OwnerOnlyFiles::write(preview, jpeg); };
    // A copy that cannot be written leaves nothing behind, and no picture is shown.
    if (!co_await ComposerWork::runInBackground(std::move(write)))
        co_return;
    // Another picture came, or the sheet went, while this one was written.
    if (!self || self->m_previewRequest != request) {
        removeTemporaryLater(preview);
        co_return;
    }
    self->m_imagePreview = preview;
    Q_EMIT self->mediaChanged();
}

quint64 CreatePostSheet::beginMovieTake()
{
    m_videoChanged = true;
    m_loadingTake = ++m_movieTake;
    Q_EMIT loadingChanged();
    return m_movieTake;
}

void CreatePostSheet::endMovieTake(quint64 take)
{
    if (take != m_loadingTake)
        return;
    m_loadingTake = 0;
    Q_EMIT loadingChanged();
}

void CreatePostSheet::open(const QString &defaultCategory)
{
    endPublish();
    endDraftLoad();
    setKind(ComposerKind::video);
    m_category = VehicleCategory::fromRawValue(defaultCategory) ? defaultCategory : QStringLiteral("E_SCOOTER");
    Q_EMIT categoryChanged();
    m_caption.clear();
    Q_EMIT captionChanged();
    setVideo({}, false);
    setImage(std::nullopt);
    setErrorText({});
    setShowEditor(false);
    setPreparingEdit(false);
    // A movie or picture still on its way from before is newer than the draft.
    m_captionEdited = false;
    m_videoChanged = m_loadingTake != 0;
    m_imageChanged = m_loads > 0;
    restoreDraft();
}

void CreatePostSheet::restoreDraft()
{
    const std::optional<User> user = currentUser();
    if (!user)
        return;
    m_draftLoad = ++m_draftLoads;
    Q_EMIT stateChanged();
    // With no movie on its way, a copy left in the draft folder is an earlier run's.
    runLoadDraft(Self(this), m_draftLoad, user->uid, m_loadingTake == 0);
}

QCoro::Task<> CreatePostSheet::runLoadDraft(Self self, quint64 load, QString uid, bool sweep)
{
    const ComposerDraft::Draft draft = co_await ComposerDraft::load(uid, sweep);
    if (!self || self->m_draftLoad != load)
        co_return;
    const std::optional<User> now = self->currentUser();
    if (now && now->uid == uid) {
        if (!self->m_captionEdited) {
            self->m_caption = draft.caption;
            Q_EMIT self->captionChanged();
        }
        if (!self->m_videoChanged) {
            self->setVideo(draft.video.value_or(QString()), false);
            if (draft.editPending && draft.video)
                self->prepareEdit(uid);
        }
        if (!self->m_imageChanged)
            self->setImage(draft.image);
    }
    self->endDraftLoad();
}

void CreatePostSheet::endDraftLoad()
{
    if (m_draftLoad == 0)
        return;
    m_draftLoad = 0;
    Q_EMIT stateChanged();
}

void CreatePostSheet::prepareEdit(const QString &uid)
{
    // The editor's own rendering of it runs: it hands the edit over itself.
    if (m_showEditor)
        return;
    setPreparingEdit(true);
    Platform::current().shared<PendingEditRenderer>().resume(uid);
}

void CreatePostSheet::setPreparingEdit(bool preparing)
{
    if (preparing == m_preparingEdit)
        return;
    m_preparingEdit = preparing;
    Q_EMIT loadingChanged();
}

void CreatePostSheet::pendingEditEnded(const QString &uid, const ComposerDraft::StoredVideo &outcome)
{
    if (!m_preparingEdit || riderUid() != uid)
        return;
    setPreparingEdit(false);
    if (outcome.outcome == ComposerDraft::StoredVideo::Outcome::failed)
        setErrorText(editNotPreparedText(), ErrorAbout::media);
    // The draft movie's file changed under its name: the preview reads it again.
    if (!m_videoChanged)
        setVideo(outcome.outcome == ComposerDraft::StoredVideo::Outcome::stored ? outcome.path : m_videoPath, false);
}

void CreatePostSheet::close()
{
    endPublish();
    endDraftLoad();
    setShowEditor(false);
    setPreparingEdit(false);
    setVideo({}, false);
}

void CreatePostSheet::loadPickedVideo(const QUrl &file)
{
    if (file.isLocalFile())
        loadPickedVideoTask(file.toLocalFile());
}

void CreatePostSheet::loadPickedImage(const QUrl &file)
{
    if (file.isLocalFile())
        loadPickedImageTask(file);
}

QCoro::Task<> CreatePostSheet::loadPickedVideoTask(QString sourcePath)
{
    return runLoadVideo(Self(this), std::move(sourcePath));
}

QCoro::Task<> CreatePostSheet::loadPickedImageTask(QUrl picked)
{
    return runLoadImage(Self(this), std::move(picked));
}

QCoro::Task<> CreatePostSheet::runLoadVideo(Self self, QString sourcePath)
{
    const quint64 take = self->beginMovieTake();
    const std::optional<QString> rider = self->riderUid();
    self->setErrorText({});
    // A signed-in rider's movie is copied once, straight into the draft (runTakeMovie()); only a
    // movie that is nobody's draft gets a private copy of the sheet's. A file without a video track
    // (a photo picked earlier, a sound file) yields nothing.
    std::function<QString()> copy = [sourcePath, intoDraft = rider.has_value()] {
        if (intoDraft)
            return PickedVideo::isMovie(sourcePath) ? sourcePath : QString();
        const QString picked = PickedVideo::import(sourcePath);
        if (PickedVideo::isMovie(picked))
            return picked;
        TemporaryMovies::remove(picked);
        return QString();
    };
    QString picked;
    QString failure;
    try {
        picked = co_await ComposerWork::runInBackground(std::move(copy));
        if (picked.isEmpty())
            failure = QStringLiteral("Das Video konnte nicht geladen werden.");
    } catch (const std::exception &error) {
        failure = loadFailedPrefix + QString::fromStdString(error.what());
    }
    // A later movie, a sheet gone or another rider: the pick is dropped before it reaches the draft,
    // which stays as the rider left it.
    if (!self || !self->isCurrentTake(take) || self->riderUid() != rider) {
        if (!rider)
            removeTemporaryLater(picked);
        if (self)
            self->endMovieTake(take);
        co_return;
    }
    if (!failure.isEmpty()) {
        self->setErrorText(failure, ErrorAbout::media);
        self->endMovieTake(take);
        co_return;
    }
    co_await runTakeMovie(self, take, picked, rider, !rider);
}

QCoro::Task<> CreatePostSheet::runTakeMovie(Self self, quint64 take, QString path, std::optional<QString> rider,
                                            bool sheetsFile)
{
    if (!rider) {
        self->setVideo(path, true);
        self->endMovieTake(take);
        co_return;
    }
    // The draft takes the movie whatever becomes of this sheet meanwhile: closed, gone with the
    // app's end, or its rider signed out, the edit stays the rider's draft.
    const ComposerDraft::StoredVideo stored = co_await ComposerDraft::storeVideo(*rider, path);
    // A later movie, a sheet gone or another rider: the sheet shows nothing of this one.
    const bool shown = self && self->isCurrentTake(take) && self->riderUid() == rider;
    if (shown && stored.outcome == ComposerDraft::StoredVideo::Outcome::failed) {
        // The movie stays picked (from the sheet's file, or where the rider picked it) and the rider
        // knows it is not kept.
        self->setVideo(path, sheetsFile);
        self->setErrorText(draftNotSavedText(), ErrorAbout::media);
        self->endMovieTake(take);
        co_return;
    }
    // The draft holds its own copy now, or the movie is nobody's any more.
    if (sheetsFile)
        removeTemporaryLater(path);
    if (!self)
        co_return;
    if (shown && stored.outcome == ComposerDraft::StoredVideo::Outcome::stored)
        self->setVideo(stored.path, false);
    self->endMovieTake(take);
}

QCoro::Task<> CreatePostSheet::runLoadImage(Self self, QUrl picked)
{
    self->m_imageChanged = true;
    self->setLoading(+1);
    self->setErrorText({});
    std::function<std::optional<QByteArray>(const QImage &)> scale = [](const QImage &photo) {
        return downscaledJPEG(photo, JpegDownscale{imageMaxDimension, imageQuality});
    };
    // Only the scaled copy is kept: a large JPEG need not be decoded whole.
    PhotoLimits limits;
    limits.keptLongSide = imageMaxDimension;
    std::optional<QByteArray> jpeg;
    QString failure;
    try {
        jpeg = co_await PhotoPicker::current().load(std::move(picked), limits, std::move(scale));
    } catch (const PickedPhotoError &error) {
        failure = error.reason() == PickedPhotoError::Reason::NotAPicture
                      ? QStringLiteral("Das Bild konnte nicht geladen werden.")
                      : loadFailedPrefix + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        self->setErrorText(failure, ErrorAbout::media);
    } else {
        // A picture that cannot be encoded leaves no image, without a message.
        if (const std::optional<User> user = self->currentUser(); user && jpeg)
            ComposerDraft::saveImage(user->uid, *jpeg);
        self->setImage(jpeg);
    }
    self->setLoading(-1);
}

void CreatePostSheet::editorDone(const QUrl &renderedFile)
{
    if (renderedFile.isLocalFile())
        runTakeMovie(Self(this), beginMovieTake(), renderedFile.toLocalFile(), riderUid(), true);
    setShowEditor(false);
}

void CreatePostSheet::submit()
{
    const std::optional<User> user = currentUser();
    if (!user || !canSubmit() || !m_publisher)
        return;
    const QString text = CaptionRules::trimmed(m_caption);
    const VehicleCategory category = VehicleCategory::fromRawValue(m_category).value_or(VehicleCategory::eScooter);
    // The draft as it stands now is what goes out: a success clears it, unless the rider changes it
    // before then.
    const quint64 draftVersion = ComposerDraft::version(user->uid);
    switch (m_kind) {
    case ComposerKind::image:
        m_publisher->createPost(category, PostType::image, text, m_imageData, *user, draftVersion);
        break;
    case ComposerKind::text:
        m_publisher->createPost(category, PostType::text, text, std::nullopt, *user, draftVersion);
        break;
    case ComposerKind::video:
        // A long movie takes seconds to copy: the sheet closes once the copy is made.
        m_publishRun = ++m_publishRuns;
        m_publishVersion = draftVersion;
        Q_EMIT publishingChanged();
        runPublishVideo(Self(this), m_publishRun, m_videoPath, category, text, *user, draftVersion);
        return;
    }
    close();
    Q_EMIT closeRequested();
}

QCoro::Task<> CreatePostSheet::runPublishVideo(Self self, quint64 run, QString draft, VehicleCategory category,
                                               QString caption, User user, quint64 draftVersion)
{
    // The upload takes the draft movie under a name of its own, which it removes when it ends: the
    // draft keeps its movie until the post is out, and a later movie or a clear of the draft leaves
    // the one the upload reads. Where the file system allows, that name costs no copy.
    const QString copy = TemporaryMovies::newPath(TemporaryMovies::uploadPrefix, QStringLiteral(".mov"));
    std::function<bool()> work = [draft, copy] { return OwnerOnlyFiles::linkOrCopy(draft, copy); };
    bool copied = false;
    try {
        copied = co_await ComposerWork::runInBackground(std::move(work));
    } catch (const std::exception &) {
        removeTemporaryLater(copy);
    }
    const bool current = self && self->m_publishRun == run;
    if (current)
        self->endPublish();
    // The sheet closed or opened anew, or another rider signed in: the post is nobody's any more.
    const std::optional<User> now = current ? self->currentUser() : std::nullopt;
    if (!now || now->uid != user.uid || !self->m_publisher) {
        removeTemporaryLater(copy);
        co_return;
    }
    if (!copied) {
        self->setErrorText(featureText(QStringLiteral("Entwurf konnte nicht geöffnet werden."),
                                       QStringLiteral("Could not open your draft.")));
        co_return;
    }
    self->m_publisher->uploadVideo(copy, category, caption, user, draftVersion);
    self->close();
    Q_EMIT self->closeRequested();
}

void CreatePostSheet::draftCleared(const QString &uid, quint64 version)
{
    if (riderUid() != uid)
        return;
    if (m_publishRun != 0 && m_publishVersion == version) {
        close();
        Q_EMIT closeRequested();
        return;
    }
    // Whatever the rider changed since the draft was read would have kept it: nothing typed is lost.
    setPreparingEdit(false);
    m_caption.clear();
    Q_EMIT captionChanged();
    if (!m_videoOwned)
        setVideo({}, false);
    if (m_videoPath.isEmpty())
        setShowEditor(false);
    setImage(std::nullopt);
    m_captionEdited = false;
    m_videoChanged = m_loadingTake != 0;
    m_imageChanged = m_loads > 0;
    // A read begun before the clear would bring the cleared draft back.
    if (m_draftLoad != 0)
        restoreDraft();
}

void CreatePostSheet::endPublish()
{
    if (m_publishRun == 0)
        return;
    m_publishRun = 0;
    Q_EMIT publishingChanged();
}

#include "moc_CreatePostSheet.cpp"
