#pragma once

#include "client/AiRecords.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <qcorotask.h>

#include <optional>

// The weekly suggestion's state: the assistant status that decides whether a suggestion may be
// sent and within which limits, the picked screenshots, the follow-up question the server asks and
// its round, and the final answer. The server is the authority on the exchange: every read status
// overwrites the question, round and maximum. Nothing is stored on the device. Main thread; one
// model per screen.
class AiWishViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The first status read has not ended yet.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // A submission is running.
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    // A status has been read; false shows the waiting form.
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY statusChanged)
    // The status says a suggestion can be sent now; false without a status.
    Q_PROPERTY(bool wishAvailable READ wishAvailable NOTIFY statusChanged)
    // The status says the assistant is switched on; false without a status.
    Q_PROPERTY(bool assistantAvailable READ assistantAvailable NOTIFY statusChanged)
    // The effective limits: the status' or, without one, 60, 1500 and 2.
    Q_PROPERTY(int minChars READ minChars NOTIFY statusChanged)
    Q_PROPERTY(int maxChars READ maxChars NOTIFY statusChanged)
    Q_PROPERTY(int maxImages READ maxImages NOTIFY statusChanged)
    // The closed form's notice; empty while the form is open or waiting.
    Q_PROPERTY(QString notice READ notice NOTIFY statusChanged)
    // How many screenshots are picked.
    Q_PROPERTY(int imageCount READ imageCount NOTIFY imagesChanged)
    // The server's open follow-up question; empty for none.
    Q_PROPERTY(QString followUp READ followUpText NOTIFY followUpChanged)
    // "Nachricht {round + 1} von {maxMessages}"; empty while no question is open.
    Q_PROPERTY(QString roundText READ roundText NOTIFY followUpChanged)
    // Which body the screen shows: "answer", "result" or "form".
    Q_PROPERTY(QString body READ body NOTIFY bodyChanged)
    // The final answer: its title, the server's reply (empty for none), whether a person reviews
    // the suggestion, and "Nächster Versuch: ab {date}" (empty without a date). Empty before it.
    Q_PROPERTY(QString resultTitle READ resultTitle NOTIFY resultChanged)
    Q_PROPERTY(QString resultReply READ resultReply NOTIFY resultChanged)
    Q_PROPERTY(bool resultPending READ resultPending NOTIFY resultChanged)
    Q_PROPERTY(QString resultNextAttempt READ resultNextAttempt NOTIFY resultChanged)
    // The text of the last failure; empty for none. Writing "" dismisses it.
    Q_PROPERTY(QString error READ errorText WRITE setErrorText NOTIFY errorChanged)

public:
    explicit AiWishViewModel(QObject *parent = nullptr);

    const std::optional<AiStatus> &status() const { return m_status; }
    const std::optional<AiWishResult> &result() const { return m_result; }
    const std::optional<QString> &followUp() const { return m_followUp; }
    int round() const { return m_round; }
    int maxMessages() const { return m_maxMessages; }
    const QList<QByteArray> &images() const { return m_images; }
    const std::optional<QString> &error() const { return m_error; }

    bool loading() const { return m_loading; }
    bool sending() const { return m_sending; }
    bool hasStatus() const { return m_status.has_value(); }
    bool wishAvailable() const { return m_status && m_status->wishAvailable; }
    bool assistantAvailable() const { return m_status && m_status->available; }
    int minChars() const;
    int maxChars() const;
    int maxImages() const;
    QString notice() const;
    int imageCount() const { return int(m_images.size()); }
    QString followUpText() const { return m_followUp.value_or(QString()); }
    QString roundText() const;
    QString body() const;
    QString resultTitle() const;
    QString resultReply() const;
    bool resultPending() const { return m_result && m_result->pending; }
    QString resultNextAttempt() const;
    QString errorText() const { return m_error.value_or(QString()); }
    void setErrorText(const QString &error);

    // Reads the status; never throws. A failure shows its text and keeps everything else.
    QCoro::Task<> refresh();
    // Appends picked screenshots (the bytes as the picker delivered them) and keeps the earliest up
    // to the maximum. Data that is no readable picture is refused here, with "Ein Bild konnte nicht
    // gelesen werden.", rather than sitting in the row where it could neither be seen nor removed.
    void addImages(const QList<QByteArray> &pictures);
    // Sends the suggestion, or the answer to the open question; never throws. A second call while
    // one runs returns at once.
    QCoro::Task<> submit(QString text);

    // For the screen.
    Q_INVOKABLE void appear() { refresh(); }
    Q_INVOKABLE void send(const QString &text) { submit(text); }
    // Loads the picked files one after another (a file that cannot be read is skipped) and adds them.
    Q_INVOKABLE void pickImages(const QList<QUrl> &files);
    Q_INVOKABLE void removeImage(int index);
    // The screenshot at `index` made small for its thumbnail; null outside the list.
    Q_INVOKABLE QImage thumbnail(int index) const;
    // How many more screenshots the picker may add.
    Q_INVOKABLE int imagesLeft() const;
    // The characters of `text` once whitespace and line breaks are removed at both ends.
    Q_INVOKABLE static int trimmedLength(const QString &text);
    // The send button's rule: a status that allows a suggestion, enough characters once trimmed, no
    // submission running.
    Q_INVOKABLE bool canSend(const QString &text) const;
    // The reply button's rule: some text once trimmed, no submission running.
    Q_INVOKABLE bool canReply(const QString &text) const;

Q_SIGNALS:
    void loadingChanged();
    void sendingChanged();
    void statusChanged();
    void imagesChanged();
    void followUpChanged();
    void resultChanged();
    void bodyChanged();
    void errorChanged();

private:
    using Self = QPointer<AiWishViewModel>;
    static QCoro::Task<> refreshOn(Self self);
    static QCoro::Task<> submitOn(Self self, QString text);
    static QCoro::Task<> pickOn(Self self, QList<QUrl> files);

    void setLoading(bool loading);
    void setSending(bool sending);
    void setError(std::optional<QString> error);
    void setFollowUp(std::optional<QString> question, int round, int maxMessages);
    void setResult(AiWishResult result);
    void setImages(QList<QByteArray> images, QList<QImage> thumbnails);

    std::optional<AiStatus> m_status;
    bool m_loading = true;
    bool m_sending = false;
    QList<QByteArray> m_images;
    QList<QImage> m_thumbnails;
    std::optional<AiWishResult> m_result;
    std::optional<QString> m_followUp;
    int m_round = 0;
    int m_maxMessages = 5;
    std::optional<QString> m_error;
    QString m_body = QStringLiteral("form");
};
