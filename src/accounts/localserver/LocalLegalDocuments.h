#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class LocalDocumentServer;

// The terms, privacy notice and imprint of a local installation: what the embedded backend keeps on
// this computer and where, in German and English on one page each.
struct LocalLegalDocument
{
    QString name; // the last path piece: "nutzungsbedingungen", "datenschutz" or "impressum"
    QByteArray html;
};

// The path under which the backend serves the documents, as the hosted backend does.
inline const QString localLegalPath = QStringLiteral("/quillmereLegal");

// The three documents for the data folder `dataFolder` (named in them as the place of everything kept).
QList<LocalLegalDocument> localLegalDocuments(const QString &dataFolder);

// Registers the documents with `server` under localLegalPath.
void serveLocalLegalDocuments(LocalDocumentServer &server, const QString &dataFolder);
