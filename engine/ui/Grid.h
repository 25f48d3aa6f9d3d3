#pragma once
// Layouts of the children of an object.
//   Grid   fixed cells of cellWidth x cellHeight, filled along the arrangement (rows for
//          Horizontal, columns for Vertical) with at most maxPerLine per line (0: one line);
//          the first cell's centre is at the grid's origin, lines go right and down.
//   Table  cells sized by their widgets: columns (0: one row) per row, each column as wide
//          as its widest cell and each row as high as its highest, plus padding; the first
//          cell's top-left corner is at the table's origin.
// Sorting: None (hierarchy order), Alphabetic (by name), Horizontal (by x, then y),
// Vertical (by y from the top, then x) or Custom (SetCustomSort). With hideInactive the
// inactive children take no cell. Reposition() lays out at once; repositionNow lays out in
// the next Update. Repositioned fires after each layout. Registered as UIGrid and UITable.
#include <functional>
#include <vector>

#include "engine/scene/Signal.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

enum class Sorting { None, Alphabetic, Horizontal, Vertical, Custom };

class Grid : public Component {
public:
    std::string_view TypeName() const override { return "UIGrid"; }
    enum class Arrangement { Horizontal, Vertical };

    float CellWidth() const { return cellWidth_; }
    float CellHeight() const { return cellHeight_; }
    void SetCellSize(float w, float h) {
        cellWidth_ = w;
        cellHeight_ = h;
    }
    int MaxPerLine() const { return maxPerLine_; }
    void SetMaxPerLine(int n) { maxPerLine_ = n < 0 ? 0 : n; }
    Arrangement GetArrangement() const { return arrangement_; }
    void SetArrangement(Arrangement a) { arrangement_ = a; }
    Sorting GetSorting() const { return sorting_; }
    void SetSorting(Sorting s) { sorting_ = s; }
    void SetCustomSort(std::function<bool(Transform*, Transform*)> less) { customSort_ = std::move(less); }
    bool HideInactive() const { return hideInactive_; }
    void SetHideInactive(bool on) { hideInactive_ = on; }

    // The children that take cells, in layout order.
    std::vector<Transform*> ChildList() const;
    void Reposition();
    bool repositionNow = false;
    Signal<> Repositioned;

    void Deserialize(content::Fields& fields) override;

protected:
    void Start() override { Reposition(); }
    void Update() override;

private:
    Arrangement arrangement_ = Arrangement::Horizontal;
    float cellWidth_ = 100.f;
    float cellHeight_ = 100.f;
    int maxPerLine_ = 0;
    Sorting sorting_ = Sorting::None;
    bool hideInactive_ = true;
    std::function<bool(Transform*, Transform*)> customSort_;
};

class Table : public Component {
public:
    std::string_view TypeName() const override { return "UITable"; }

    int Columns() const { return columns_; }
    void SetColumns(int n) { columns_ = n < 0 ? 0 : n; }
    glm::vec2 Padding() const { return padding_; }
    void SetPadding(glm::vec2 p) { padding_ = p; }
    Sorting GetSorting() const { return sorting_; }
    void SetSorting(Sorting s) { sorting_ = s; }
    void SetCustomSort(std::function<bool(Transform*, Transform*)> less) { customSort_ = std::move(less); }

    std::vector<Transform*> ChildList() const;
    void Reposition();
    bool repositionNow = false;
    Signal<> Repositioned;

    void Deserialize(content::Fields& fields) override;

protected:
    void Start() override { Reposition(); }
    void Update() override;

private:
    int columns_ = 0;
    glm::vec2 padding_{0.f};
    Sorting sorting_ = Sorting::None;
    bool hideInactive_ = true;
    std::function<bool(Transform*, Transform*)> customSort_;
};

// The local rectangle, in its parent's space, that holds every widget of an object's subtree.
Rect SubtreeBounds(Transform& t);

}  // namespace engine::ui
