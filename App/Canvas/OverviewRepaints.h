#pragma once

#include <QImage>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "Canvas/BoardDocument.h"
#include "Canvas/OverviewLayer.h"

namespace tesselwick {

// What live gesture steps far out draw besides the standing bitmap and the
// layers of a few moved items: areas of the bitmap drawn again as the board
// now is, and the many items a drag carries, drawn once as one piece that
// moves with them.
class OverviewRepaints {
public:
    // Item frames by id, sorted by id.
    using Frames = std::vector<std::pair<UUID, Rect>>;
    struct Piece {
        Frames frames;  // where the items were when it was drawn
        Rect area;      // the board area the image covers, then
        QImage image;
        // The request of the bitmap that shows its items again, once asked for.
        std::optional<std::uint64_t> until;
    };

    bool empty() const { return patches_.empty() && !piece_; }
    // Whether a step drew anything after request `token`.
    bool changedSince(std::uint64_t token) const;

    const std::optional<Piece>& piece() const { return piece_; }
    bool inPiece(const UUID& id) const;
    void setPiece(Piece piece) { piece_ = std::move(piece); }
    void dropPiece() { piece_.reset(); }
    void endPiece(std::uint64_t token) {
        if (piece_ && !piece_->until) piece_->until = token;
    }
    // How far its items moved since it was drawn: that of the first one.
    std::optional<Size> pieceOffset(const BoardDocument& document) const;
    // Whether each of `ids` the piece holds is still shown where the piece carries it.
    bool pieceCarries(const IDSet& ids, const BoardDocument& document) const;

    // Where the shown patches draw the item, if they do.
    std::optional<Rect> patchedFrame(const UUID& id) const;
    // The patches that meet `area`, which a new patch over it replaces.
    Rect absorbMeeting(Rect area);
    // A patch drawn after request `token` over its area, drawing `drawn`.
    void addPatch(OverviewLayer::Patch patch, const Frames& drawn, std::uint64_t token);
    std::vector<OverviewLayer::Patch> patches() const;

    // The bitmap asked for as `token` shows: what was drawn before it was
    // asked for is in it. True when anything went.
    bool shown(std::uint64_t token);
    void clear() { *this = {}; }

private:
    struct Drawn {
        OverviewLayer::Patch patch;
        std::uint64_t token = 0;
    };
    struct Placed {
        Rect frame;
        std::uint64_t token = 0;
    };
    std::vector<Drawn> patches_;
    std::map<UUID, Placed> patched_;
    std::optional<Piece> piece_;
};

}  // namespace tesselwick
