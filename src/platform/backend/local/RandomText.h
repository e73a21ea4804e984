#pragma once

#include <QByteArray>
#include <QString>

// Random material from the operating system's generator, for ids, salts and tokens.

// `count` random bytes.
QByteArray randomBytes(int count);
// `length` characters drawn evenly from [A-Za-z0-9].
QString randomAlphanumeric(int length);
