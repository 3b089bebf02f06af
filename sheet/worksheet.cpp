/*
 * Keeps a worksheet's value cells in one vector that the setters append to, noting whether they
 * still arrive in row and column order. finish() sorts the cells and drops duplicates once reading
 * is done. After that, rowCells and findInRow binary-search in that order, so lookups made before
 * finish() can miss cells. Text cells hold pool ids, and every rendering of a cell goes through
 * appendCellText.
 */
#include "sheet/worksheet.hpp"

#include "sheet/number_text.hpp"

#include <algorithm>

namespace vorlane::sheet {

namespace {

bool before(const Cell &a, const Cell &b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
}

} // namespace

void Worksheet::push(Cell cell) {
    // Columns at or past kMaxColumns are dropped without marking the sheet overflowed.
    if (cell.col >= kMaxColumns)
        return;
    if (cells_.size() >= maxCells_) {
        cellsOverflowed_ = true;
        return;
    }
    // A cell at the same or an earlier position clears ordered_, so a repeated write also makes
    // finish() sort and keep only the last one.
    if (!cells_.empty() && !before(cells_.back(), cell))
        ordered_ = false;
    cells_.push_back(cell);
}

void Worksheet::setNumber(uint32_t row, uint32_t col, double value) {
    Cell cell{row, static_cast<uint16_t>(col), CellKind::Number, false, {}};
    cell.number = value;
    push(cell);
}

void Worksheet::setText(uint32_t row, uint32_t col, std::string_view text) {
    setTextId(row, col, strings_.add(text));
}

void Worksheet::setTextId(uint32_t row, uint32_t col, uint32_t id) {
    Cell cell{row, static_cast<uint16_t>(col), CellKind::Text, false, {}};
    cell.text = id;
    push(cell);
}

void Worksheet::setBoolean(uint32_t row, uint32_t col, bool value) {
    push(Cell{row, static_cast<uint16_t>(col), CellKind::Boolean, value, {}});
}

void Worksheet::setError(uint32_t row, uint32_t col) {
    push(Cell{row, static_cast<uint16_t>(col), CellKind::Error, false, {}});
}

void Worksheet::finish() {
    if (ordered_)
        return;
    // stable_sort keeps equal cells in write order, so the last write of a position is the last
    // among its equals.
    std::stable_sort(cells_.begin(), cells_.end(), before);
    // Keep the last of equal cells: walk back to front.
    auto out = cells_.rbegin();
    // Walking from the back, the first cell met at each position is its last write; copies at the
    // same position are skipped, and the kept cells are packed toward the end. Example: writes
    // A1=1, B1, A1=2 sort to A1=1, A1=2, B1, and the walk keeps B1, keeps A1=2, then skips A1=1.
    for (auto it = cells_.rbegin(); it != cells_.rend(); ++it) {
        if (out != cells_.rbegin() && !before(*it, *(out - 1)))
            continue;
        *out++ = *it;
    }
    // rend() - out is the number of skipped copies, and those now sit at the front.
    cells_.erase(cells_.begin(), cells_.begin() + (cells_.rend() - out));
    ordered_ = true;
}

std::span<const Cell> Worksheet::rowCells(int64_t row) const {
    // A row outside uint32_t cannot match any stored row, so it answers an empty span instead of
    // being truncated.
    if (row < 0 || row > UINT32_MAX)
        return {};
    const auto key = static_cast<uint32_t>(row);
    const auto first = std::lower_bound(cells_.begin(), cells_.end(), key,
                                        [](const Cell &c, uint32_t r) { return c.row < r; });
    const auto last = std::upper_bound(first, cells_.end(), key,
                                       [](uint32_t r, const Cell &c) { return r < c.row; });
    return {first, last};
}

const Cell *Worksheet::findInRow(std::span<const Cell> rowCells, int64_t col) const {
    if (col < 0 || col >= kMaxColumns)
        return nullptr;
    const auto it = std::lower_bound(rowCells.begin(), rowCells.end(), col,
                                     [](const Cell &c, int64_t k) { return c.col < k; });
    return it != rowCells.end() && it->col == col ? &*it : nullptr;
}

void Worksheet::appendText(std::string &out, std::span<const Cell> rowCells, int64_t col) const {
    if (const Cell *cell = findInRow(rowCells, col))
        appendCellText(out, *cell);
}

std::string_view Worksheet::textView(std::span<const Cell> rowCells, int64_t col,
                                     std::string &scratch) const {
    const Cell *cell = findInRow(rowCells, col);
    if (!cell)
        return {};
    // A text cell is viewed directly in the pool; other kinds are rendered into scratch, so that
    // view lasts only until scratch next changes.
    if (cell->kind == CellKind::Text)
        return strings_.at(cell->text);
    scratch.clear();
    appendCellText(scratch, *cell);
    return scratch;
}

void Worksheet::appendText(std::string &out, int64_t row, int64_t col) const {
    appendText(out, rowCells(row), col);
}

void Worksheet::appendCellText(std::string &out, const Cell &cell) const {
    switch (cell.kind) {
    case CellKind::Number:
        appendNumberText(out, cell.number);
        break;
    case CellKind::Text:
        out += strings_.at(cell.text);
        break;
    case CellKind::Boolean:
        out += cell.flag ? "TRUE" : "FALSE";
        break;
    case CellKind::Error:
        break;
    }
}

std::string Worksheet::text(int64_t row, int64_t col) const {
    std::string out;
    appendText(out, row, col);
    return out;
}

} // namespace vorlane::sheet
