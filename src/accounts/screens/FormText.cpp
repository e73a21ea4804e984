#include "FormText.h"

#include <QTextBoundaryFinder>

namespace FormText {

int perceivedLength(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QList<VehicleCategory> categoriesFromRaw(const QStringList &rawValues)
{
    QList<VehicleCategory> categories;
    for (const QString &raw : rawValues) {
        if (const std::optional<VehicleCategory> category = VehicleCategory::fromRawValue(raw))
            categories.append(*category);
    }
    return categories;
}

} // namespace FormText
