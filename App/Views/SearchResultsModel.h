#pragma once

#include <QAbstractListModel>
#include <QPixmap>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/UUID.h"

namespace tesselwick {

class BoardController;
class ThumbnailProvider;

// The search results panel's list: headings and one row per shown card id.
// A row keeps only its card's id and looks the card up each time it is
// read, so a card deleted since the last refresh gives nothing.
class SearchResultsModel : public QAbstractListModel {
public:
    enum class Kind { heading, file };
    struct Entry {
        Kind kind = Kind::file;
        QString heading;  // a heading's text
        UUID id;          // a file row's card
    };
    enum Role {
        kindRole = Qt::UserRole + 1,  // int of Kind
        idRole,                       // the card id's text
        folderRole,                   // the parent folder, home written as "~"
        pathRole,
    };
    static constexpr int kIconSide = 20;

    SearchResultsModel(std::weak_ptr<BoardController> board, std::shared_ptr<ThumbnailProvider> thumbnails,
                       QObject* parent = nullptr);

    void setEntries(std::vector<Entry> entries);
    const std::vector<Entry>& entries() const { return entries_; }
    Kind kind(int row) const { return entries_.at(static_cast<std::size_t>(row)).kind; }
    // The card's path when the row's card still exists and has one.
    std::optional<std::string> path(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // "/home/me/a" → "~/a" for the user's home folder.
    static QString abbreviatingHome(const std::string& path);

private:
    QPixmap icon(const std::string& path) const;

    std::weak_ptr<BoardController> board_;
    std::shared_ptr<ThumbnailProvider> thumbnails_;
    std::vector<Entry> entries_;
};

}  // namespace tesselwick
