#pragma once

#include <QString>

// Where the composer keeps its files, one per platform (Platform::current().shared<ComposerFolders>()):
// the drafts below the application-support folder, the movies in work in the temporary folder. The
// app sets its data folder at start; a test sets both to folders of its own.
struct ComposerFolders
{
    ComposerFolders();

    QString applicationSupport;
    QString temporary;

    static ComposerFolders &current();
};
