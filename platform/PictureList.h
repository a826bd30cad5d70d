#pragma once

#include <QPixmap>
#include <QString>
#include <vector>

namespace platform {

// A list of pictures taken by number, from 1. Pictures loaded from files are
// decoded when first shown, which keeps them off the program's start-up.
class PictureList {
public:
    void add(const QPixmap& picture) { pictures_.push_back({QString(), picture}); }
    void addFile(const QString& path) { pictures_.push_back({path, QPixmap()}); }
    // Picture `number`; a null pixmap for a number outside the list.
    QPixmap picture(int number) const;
    int count() const { return static_cast<int>(pictures_.size()); }

    // Loads "<folder>/01.png", "<folder>/02.png", ... or, when `names` is given,
    // "<folder>/01-<name>.png" and so on.
    static PictureList load(const QString& folder, int count, const std::vector<QString>& names = {});

private:
    struct Entry {
        QString path; // emptied once decoded
        QPixmap pixmap;
    };
    mutable std::vector<Entry> pictures_;
};

} // namespace platform
