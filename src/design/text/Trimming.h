#pragma once

#include <QString>

// `text` without spaces and tabs at both ends. Line breaks stay: a form that trims only blanks
// keeps a typed line break as part of the text.
QString trimSpacesAndTabs(const QString &text);
