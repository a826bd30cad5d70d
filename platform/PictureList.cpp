/*
 * An entry that still has a path is undecoded, and picture() decodes it in place, which is why a
 * const method changes the list.
 */
#include "platform/PictureList.h"

namespace platform {

QPixmap PictureList::picture(int number) const
{
    if (number < 1 || number > count())
        return {};
    Entry& entry = pictures_[static_cast<std::size_t>(number - 1)];
    if (!entry.path.isEmpty()) {
        entry.pixmap = QPixmap(entry.path);
        // Cleared even when decoding failed: a missing file then stays a null pixmap and is not
        // tried again.
        entry.path.clear();
    }
    return entry.pixmap;
}

PictureList PictureList::load(const QString& folder, int count, const std::vector<QString>& names)
{
    PictureList list;
    for (int n = 1; n <= count; ++n) {
        QString file = folder + QStringLiteral("/%1").arg(n, 2, 10, QLatin1Char('0'));
        if (static_cast<std::size_t>(n) <= names.size())
            file += QLatin1Char('-') + names[static_cast<std::size_t>(n - 1)];
        list.addFile(file + QStringLiteral(".png"));
    }
    return list;
}

} // namespace platform
