#pragma once

#include <QList>
#include <QUrl>

// The file picker's test double: the files that the next opens of the app's file pickers
// (FilePickerDialog.qml) answer with, as if the rider had chosen them in the picker, which is then
// never shown. Only tests queue answers; with none queued a picker shows its page.
// The platform's one instance (Platform::current().shared<FilePickerScript>()); main thread only.
//
//     FilePickerScript::current().chooseNext({QUrl::fromLocalFile(fixture)});
//     … the rider taps the screen's photo control: the picker hands the fixture to the screen
class FilePickerScript
{
public:
    static FilePickerScript &current();

    // The next open() that finds no earlier answer queued picks `files` (the first is the picked file).
    void chooseNext(QList<QUrl> files);
    // The oldest queued answer, taken out of the queue; empty when none is queued.
    QList<QUrl> takeNext();

private:
    QList<QList<QUrl>> m_answers;
};
