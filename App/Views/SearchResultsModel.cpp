/*
 * Serves headings and file rows to a view, resolving each card id against the board at the moment
 * a role is read. Name, folder, path and icon all go through path(), so they vanish together when
 * the card does. The board is held weakly: once it is gone, file rows still answer their kind and
 * id, and headings keep their text.
 */
#include "Views/SearchResultsModel.h"

#include <QDir>

#include "Layout/PathComponents.h"
#include "Model/BoardController.h"
#include "System/PixelImageQt.h"
#include "System/ThumbnailProvider.h"
#include "Views/DataText.h"

namespace tesselwick {

SearchResultsModel::SearchResultsModel(std::weak_ptr<BoardController> board,
                                       std::shared_ptr<ThumbnailProvider> thumbnails, QObject* parent)
    : QAbstractListModel(parent), board_(std::move(board)), thumbnails_(std::move(thumbnails)) {}

void SearchResultsModel::setEntries(std::vector<Entry> entries) {
    // The list is replaced whole inside a reset, so row numbers taken before this call must not be
    // used after it.
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

std::optional<std::string> SearchResultsModel::path(int row) const {
    // The range test has to come before kind(), which throws for a row outside the list.
    if (row < 0 || row >= rowCount() || kind(row) != Kind::file) return std::nullopt;
    auto board = board_.lock();
    if (!board) return std::nullopt;
    const CanvasItem* card = board->document().find(entries_[static_cast<std::size_t>(row)].id);
    if (!card || !card->path) return std::nullopt;
    return card->path;
}

Qt::ItemFlags SearchResultsModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || kind(index.row()) == Kind::heading) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled;
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Entry& entry = entries_[static_cast<std::size_t>(index.row())];
    if (role == kindRole) return static_cast<int>(entry.kind);
    if (entry.kind == Kind::heading) return role == Qt::DisplayRole ? QVariant(entry.heading) : QVariant();
    if (role == idRole) return QString::fromStdString(entry.id.text());
    // Views ask for many roles, such as fonts and tooltips; those not served here leave before the
    // board is locked and searched.
    if (role != Qt::DisplayRole && role != folderRole && role != pathRole && role != Qt::DecorationRole) return {};
    const std::optional<std::string> path = this->path(index.row());
    if (!path) return {};
    switch (role) {
    case Qt::DisplayRole: return DataText::singleLine(lastPathComponent(*path));
    case folderRole: return DataText::singleLine(abbreviatingHome(containingFolder(*path)).toStdString());
    case pathRole: return QString::fromStdString(*path);
    case Qt::DecorationRole: return QVariant::fromValue(icon(*path));
    }
    return {};
}

QPixmap SearchResultsModel::icon(const std::string& path) const {
    if (!thumbnails_) return {};
    const QImage image = qImage(thumbnails_->icon(path));
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QString SearchResultsModel::abbreviatingHome(const std::string& path) {
    const QString text = QString::fromStdString(path);
    const QString home = QDir::homePath();
    // With an empty home, the prefix test below would be for "/" alone and put "~" before absolute
    // paths.
    if (home.isEmpty() || home == "/") return text;
    if (text == home) return "~";
    // The added slash keeps "/home/meg/a" from being shortened when the home is "/home/me".
    if (text.startsWith(home + "/")) return "~" + text.mid(home.size());
    return text;
}

}  // namespace tesselwick
