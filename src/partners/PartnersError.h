#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure of the partner and community tools themselves (not of the backend), with its text in
// both languages; what() holds the text in the language in force when it was raised.
class PartnersError : public std::exception
{
public:
    PartnersError(QString german, QString english);

    // The text in the device language now.
    QString description() const;
    const char *what() const noexcept override { return m_what.constData(); }

    // "Bild konnte nicht geladen werden.": the picked file is no image.
    static PartnersError unreadablePicture();
    // The server's answer lacks what the tools need (a missing or malformed record).
    static PartnersError malformedAnswer();

private:
    QString m_german;
    QString m_english;
    QByteArray m_what;
};

// The text a screen of these tools shows for any failure: the backend's message, the tools' own
// description, or a general text.
QString describePartnersFailure(const std::exception_ptr &failure);
