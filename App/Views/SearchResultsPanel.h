#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Published.h"
#include "Views/SearchResultsModel.h"

class QListView;
class QToolButton;

namespace tesselwick {

class BoardController;
class ElidedLabel;
class ThumbnailProvider;

// The floating list of search results over the canvas: the group the search
// is limited to, a one-line summary, then the name matches, the matches in
// file contents, and the files related by meaning or alike to a chosen file.
class SearchResultsPanel : public QWidget {
public:
    static constexpr int kWidth = 300;
    static constexpr int kMaximumHeight = 420;
    static constexpr double kCornerRadius = 12;
    static constexpr std::size_t kNameRows = 100;
    static constexpr std::size_t kContentRows = 50;
    static constexpr std::size_t kRelatedRows = 50;
    static constexpr int kListPadding = 4;

    SearchResultsPanel(const std::shared_ptr<BoardController>& board, std::shared_ptr<ThumbnailProvider> thumbnails,
                       QWidget* parent = nullptr);

    static std::string summary(const BoardController& board);
    // The headings and rows of the list, at most 100 + 50 + 50 rows.
    static std::vector<SearchResultsModel::Entry> entries(const BoardController& board);

    SearchResultsModel* model() const { return model_; }
    QListView* list() const { return list_; }
    QWidget* scopeChip() const { return scopeChip_; }
    ElidedLabel* scopeLabel() const { return scopeLabel_; }
    QToolButton* clearScopeButton() const { return clearScope_; }
    ElidedLabel* summaryLabel() const { return summary_; }
    QToolButton* closeSimilarButton() const { return closeSimilar_; }

    void refresh();
    // Selects the row's card and brings it into view.
    void activate(int row);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildScopeChip();
    void buildSummaryRow();
    int listContentHeight() const;

    std::weak_ptr<BoardController> board_;
    SearchResultsModel* model_;
    QWidget* scopeChip_ = nullptr;
    ElidedLabel* scopeLabel_ = nullptr;
    QToolButton* clearScope_ = nullptr;
    QWidget* summaryRow_ = nullptr;
    ElidedLabel* summary_ = nullptr;
    QToolButton* closeSimilar_ = nullptr;
    QWidget* divider_ = nullptr;
    QListView* list_ = nullptr;
    std::vector<Observation> observations_;
};

}  // namespace tesselwick
