#pragma once

#include "HazardGate.h"
#include "HazardPin.h"

#include "core/Clock.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// The data side of the hazards screen: the reports around the rider, the rider's own reports and
// the report schema from the backend; deleting own reports; category and free-text reports. Loading
// the reports around the rider and every submission pass the standing-still gate (HazardGate) with
// a fresh fix first. Nothing is kept on the device: every list lives as long as the model. Lives on
// the main thread; the screen makes one when it is shown.
class HazardsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The reports around the rider (maps of HazardPin's fields), in the server's order; empty
    // until loaded.
    Q_PROPERTY(QVariantList reports READ reportsData NOTIFY reportsChanged)
    // The rider's own reports, as above.
    Q_PROPERTY(QVariantList ownReports READ ownReportsData NOTIFY ownReportsChanged)
    // A gated call or a deletion runs.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The last result or failure text; empty for none.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // The last gate found the rider faster than the standing limit.
    Q_PROPERTY(bool moving READ moving NOTIFY movingChanged)
    // The report schema the server announced; 1 (category reports) until it says more.
    Q_PROPERTY(int schema READ schema NOTIFY schemaChanged)
    // The category codes in the order the grid offers them.
    Q_PROPERTY(QStringList categories READ categories CONSTANT)
    // The free-text report's picture: a downscaled JPEG; empty for none.
    Q_PROPERTY(bool hasReportImage READ hasReportImage NOTIFY reportImageChanged)
    // The picture as an address an Image shows; empty for none.
    Q_PROPERTY(QUrl reportImagePreview READ reportImagePreview NOTIFY reportImageChanged)
    // The moment (ms since 1970) the reports' ages are counted to: the clock's time when the model
    // was made, renewed whenever reports arrive and every second while `showing`.
    Q_PROPERTY(double now READ now NOTIFY nowChanged)
    // The screen shows the reports' ages; false stops their counting (nothing on screen to renew).
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)

public:
    // The longest free text, in characters as a reader counts them, and the shortest one sent.
    static constexpr int maxTextLength = 500;
    static constexpr int minTextLength = 3;
    // The longer side of a picture that leaves the device.
    static constexpr int maxImageSide = 1280;
    // How often the shown ages are counted anew: the finest unit they name is the second.
    static constexpr qint64 ageTickMs = 1000;

    explicit HazardsModel(QObject *parent = nullptr);

    QVariantList reportsData() const;
    QVariantList ownReportsData() const;
    const QList<HazardPin> &reports() const { return m_reports; }
    const QList<HazardPin> &ownReports() const { return m_ownReports; }
    bool busy() const { return m_busy; }
    QString message() const { return m_message; }
    bool moving() const { return m_moving; }
    int schema() const { return m_schema; }
    QStringList categories() const { return hazardCategories(); }
    bool hasReportImage() const { return !m_reportImage.isEmpty(); }
    QUrl reportImagePreview() const;
    QByteArray reportImage() const { return m_reportImage; }
    double now() const { return double(m_now); }
    bool showing() const { return m_showing; }
    void setShowing(bool showing);

    // Gated: the reports around the rider's fix.
    QCoro::Task<> load();
    QCoro::Task<> loadOwn();
    // Deletes one own report; ignored while busy.
    QCoro::Task<> deleteOwn(QString id);
    QCoro::Task<> loadConfig();
    // Gated: a category report.
    QCoro::Task<> submit(QString category);
    // Gated even without a position: a free-text report (text sent as given); true when the server
    // accepted it.
    QCoro::Task<bool> submitText(QString text, QByteArray image, bool includeLocation);

    // The screen's entry points; each ends with fitRequested() where the map may need to follow.
    // On appearance: the configuration, the own reports and the reports around the rider.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void startLoadOwn();
    Q_INVOKABLE void startRefreshMap();
    Q_INVOKABLE void startSubmit(const QString &category);
    Q_INVOKABLE void startDeleteOwn(const QString &id);
    // Sends the trimmed text with the picture held here; on success clears the picture and emits
    // textReportSent().
    Q_INVOKABLE void startSubmitText(const QString &text, bool includeLocation);

    // The picture: a picked file becomes a JPEG of at most maxImageSide; a file that is no picture
    // keeps the earlier one; a picture that cannot be encoded leaves none.
    Q_INVOKABLE void pickImage(const QUrl &file);
    Q_INVOKABLE void removeImage();

    // Texts of the screen.
    Q_INVOKABLE static QString label(const QString &category) { return hazardLabel(category); }
    Q_INVOKABLE static QString symbol(const QString &category) { return hazardSymbol(category); }
    // A report's title: its text, or its category's label.
    Q_INVOKABLE static QString title(const QVariantMap &pin);
    // Creation time as abbreviated date and short time in the device language.
    Q_INVOKABLE static QString createdText(double createdAtMs);
    // "1.2 km · vor 5 Minuten · 3×": distance, age at `nowMs` in words, and the confirmations from
    // two on. (The screen hands in `now`, so that the line follows it.)
    Q_INVOKABLE static QString mapDetail(const QVariantMap &pin, double nowMs);
    // The field's length as a reader counts it.
    Q_INVOKABLE static int textLength(const QString &text);
    // Whether the trimmed text is long enough to send.
    Q_INVOKABLE static bool sendable(const QString &text);
    Q_INVOKABLE static QString trimmedText(const QString &text);

Q_SIGNALS:
    void reportsChanged();
    void ownReportsChanged();
    void busyChanged();
    void messageChanged();
    void movingChanged();
    void schemaChanged();
    void reportImageChanged();
    void nowChanged();
    void showingChanged();
    // The map should show the reports again (after loading, reporting or deleting).
    void fitRequested();
    // A free-text report went through: the form empties.
    void textReportSent();

private:
    using Body = std::function<QCoro::Task<>(HazardGate::Measurement)>;

    QCoro::Task<std::optional<LocationFix>> fix();
    QCoro::Task<std::optional<HazardGate::Measurement>> positionWithSpeed();
    // Runs `body` once the gate lets the call through; false when it refused or the body failed.
    QCoro::Task<bool> withPosition(Body body);
    QCoro::Task<> fetch(HazardGate::Measurement measurement);
    QCoro::Task<> runAppear();
    QCoro::Task<> runRefreshMap();
    QCoro::Task<> runSubmit(QString category);
    QCoro::Task<> runDeleteOwn(QString id);
    QCoro::Task<> runSubmitText(QString text, QByteArray image, bool includeLocation);

    void setReports(QList<HazardPin> reports);
    void setOwnReports(QList<HazardPin> reports);
    void setBusy(bool busy);
    void setMessage(const QString &message);
    void setMoving(bool moving);
    void setSchema(int schema);
    void renewNow();

    QList<HazardPin> m_reports;
    QList<HazardPin> m_ownReports;
    bool m_busy = false;
    QString m_message;
    bool m_moving = false;
    int m_schema = 1;
    QByteArray m_reportImage;
    qint64 m_now;
    bool m_showing = false;
    TimerHandle m_ageTicks;
};
