#pragma once

#include "video/MovieWork.h"
#include "video/VideoFilter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <memory>

// The video editor's state: the kept range of the movie, the speed and the colour filter, the
// preview's loop over the range, and the rendering, which runs off the UI thread, reports its
// progress and can be cancelled. Every decision is here; the screen only draws. Main thread.
class VideoEditorModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The movie to edit; empty until the screen sets it.
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    // The movie's length in seconds once known; 0 before, and when it cannot be read.
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    // The kept range in seconds of the movie.
    Q_PROPERTY(double start READ start WRITE setStart NOTIFY rangeChanged)
    Q_PROPERTY(double end READ end WRITE setEnd NOTIFY rangeChanged)
    // The chosen speed (1 keeps the movie's own).
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    // The chosen filter's raw value ("none" at first).
    Q_PROPERTY(QString filter READ filterRaw WRITE setFilterRaw NOTIFY filterChanged)
    // A rendering runs; its share done from 0 to 1.
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    // The last rendering failed (the message shows until the next one starts).
    Q_PROPERTY(bool failed READ failed NOTIFY exportingChanged)
    // "Ausschnitt 0:00 – 0:10".
    Q_PROPERTY(QString trimLabel READ trimLabel NOTIFY rangeChanged)
    // The done button is enabled.
    Q_PROPERTY(bool canFinish READ canFinish NOTIFY stateChanged)
    // The draft folder to render into (the rendering then outlives a kill and becomes the draft by
    // a rename); empty renders into the composer's temporary folder.
    Q_PROPERTY(QString renderFolder READ renderFolder WRITE setRenderFolder NOTIFY renderFolderChanged)

public:
    // The shortest range the editor renders.
    static constexpr double minimumRange = 1.0;

    explicit VideoEditorModel(QObject *parent = nullptr);
    ~VideoEditorModel() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QString renderFolder() const { return m_renderFolder; }
    void setRenderFolder(const QString &folder);
    double duration() const { return m_duration; }
    double start() const { return m_start; }
    void setStart(double seconds);
    double end() const { return m_end; }
    void setEnd(double seconds);
    double speed() const { return m_speed; }
    void setSpeed(double speed);
    VideoFilter filter() const { return m_filter; }
    QString filterRaw() const { return VideoFilters::rawValue(m_filter); }
    void setFilterRaw(const QString &raw);
    bool exporting() const { return m_exporting; }
    double progress() const { return m_progress; }
    bool failed() const { return m_failed; }
    QString trimLabel() const;
    bool canFinish() const;

    // "m:ss" of whole seconds (75.9 → "1:15").
    static QString timeText(double seconds);

    // The speed and filter chips: maps of "value" and "label".
    Q_INVOKABLE QVariantList speeds() const;
    Q_INVOKABLE QVariantList filters() const;
    // The rider began or ended dragging a slider: the other end keeps the range at least a second
    // long where the movie allows.
    Q_INVOKABLE void startSliderEdited();
    Q_INVOKABLE void endSliderEdited();
    // Renders the movie; done() hands the new file over, a failure sets `failed`.
    Q_INVOKABLE void finish();
    // Stops a running rendering; the editor stays open with its choices.
    Q_INVOKABLE void cancelExport();

    // The duration measurement of the last setSource() and the last finish() (tests wait for them).
    QCoro::Task<> loading();
    QCoro::Task<> rendering();

Q_SIGNALS:
    void sourceChanged();
    void renderFolderChanged();
    void durationChanged();
    void rangeChanged();
    void speedChanged();
    void filterChanged();
    void exportingChanged();
    void progressChanged();
    void stateChanged();
    // The rendered movie; it belongs to the receiver.
    void done(const QUrl &file);

private:
    using Self = QPointer<VideoEditorModel>;

    static QCoro::Task<> runLoad(Self self, QString path, int generation);
    // `editId` names the pending edit kept in the draft folder `folder`; empty when the movie is no draft's.
    static QCoro::Task<> runExport(Self self, QString path, QString folder, QString editId,
                                   std::shared_ptr<MovieWorkControl> control);
    void setProgress(double fraction);

    QUrl m_source;
    QString m_renderFolder;
    double m_duration = 0;
    double m_start = 0;
    double m_end = 1.0;
    double m_speed = 1.0;
    VideoFilter m_filter = VideoFilter::none;
    bool m_exporting = false;
    bool m_failed = false;
    double m_progress = 0;
    int m_loadGeneration = 0;
    bool m_loading = false;
    std::shared_ptr<MovieWorkControl> m_control;
};
