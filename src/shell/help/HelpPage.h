#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

// What the help page shows and opens: the topics that explain the app, the three legal documents on
// the backend's legal endpoint, and that endpoint's address. Stateless; for screens the singleton
// HelpPage.
class HelpPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The topics in order, each {title, text} in the device language.
    Q_PROPERTY(QVariantList topics READ topics CONSTANT)
    // The legal documents in order, each {title, icon, suffix}.
    Q_PROPERTY(QVariantList legalDocuments READ legalDocuments CONSTANT)
    // The legal endpoint the backend names, else that of the configured functions host
    // ("https://<host>/quillmereLegal").
    Q_PROPERTY(QString defaultLegalRoot READ defaultLegalRoot CONSTANT)

public:
    // The device setting naming the backend's functions host, and the host used while it is unset.
    static inline const QString functionsHostKey = QStringLiteral("quillmere.functionsHost");
    static inline const QString defaultFunctionsHost = QStringLiteral("functions.quillmere.app");
    // The device setting naming the whole legal endpoint of a backend that serves its own documents
    // (the embedded one, on this computer, sets it at every start); unset: built from the host.
    static inline const QString legalRootKey = QStringLiteral("quillmere.legalRoot");

    using QObject::QObject;

    static QVariantList topics();
    static QVariantList legalDocuments();
    static QString defaultLegalRoot();

    // The document's address: the root, a slash and the suffix; an empty URL when that text is no
    // web address (no http or https scheme, no host, or not parsable).
    Q_INVOKABLE static QUrl legalAddress(const QString &legalRoot, const QString &suffix);
    // Opens the document in the system's browser; an address that does not parse is ignored
    // silently. True when the address was handed on.
    Q_INVOKABLE static bool open(const QString &legalRoot, const QString &suffix);
};
