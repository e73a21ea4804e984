/*
 * Queues file choices and hands them out oldest first, each once; an empty queue gives an empty
 * list.
 */
#include "FilePickerScript.h"

#include "Platform.h"

FilePickerScript &FilePickerScript::current()
{
    return Platform::current().shared<FilePickerScript>();
}

void FilePickerScript::chooseNext(QList<QUrl> files)
{
    m_answers.append(std::move(files));
}

QList<QUrl> FilePickerScript::takeNext()
{
    return m_answers.isEmpty() ? QList<QUrl>() : m_answers.takeFirst();
}
