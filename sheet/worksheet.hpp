#pragma once

#include "sheet/string_pool.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::sheet {

enum class CellKind : uint8_t { Number, Text, Boolean, Error };

// One cell that holds a value. Cells without a value (formatted blanks)
// are never stored: they read as empty text and do not extend the sheet.
struct Cell {
    uint32_t row;
    uint16_t col;
    CellKind kind;
    bool flag; // the boolean value
    union {
        double number;
        uint32_t text; // id in the sheet's string pool
    };
};

// The first worksheet of a workbook, as the readers leave it.
class Worksheet {
public:
    static constexpr uint32_t kMaxColumns = 16384;

    // The pool that text cells refer to. Readers fill it with the shared
    // strings first, so a shared-string index is also a pool id.
    StringPool &strings() { return strings_; }
    const StringPool &strings() const { return strings_; }

    void setNumber(uint32_t row, uint32_t col, double value);
    void setText(uint32_t row, uint32_t col, std::string_view text);
    void setTextId(uint32_t row, uint32_t col, uint32_t id);
    void setBoolean(uint32_t row, uint32_t col, bool value);
    void setError(uint32_t row, uint32_t col);

    // Bounds the cells and strings kept: a workbook past them is marked
    // overflowed and stops growing, rather than taking all memory.
    void limitEntries(size_t maxCells, size_t maxStrings) {
        maxCells_ = maxCells;
        strings_.limitEntries(maxStrings);
    }
    bool overflowed() const { return cellsOverflowed_ || strings_.overflowed(); }

    // Puts the cells in row and column order, the last write of a cell
    // winning; call once after reading, before any lookup.
    void finish();

    // 0-based index of the last row holding a value; 0 for an empty sheet.
    uint32_t lastRow() const { return cells_.empty() ? 0 : cells_.back().row; }
    size_t cellCount() const { return cells_.size(); }

    // The cell as text, by row and column like the setters, as the record
    // builder reads it.
    std::string text(int64_t row, int64_t col) const;
    // Appends the same text to out, without a temporary.
    void appendText(std::string &out, int64_t row, int64_t col) const;

    // The cells of one row in column order, for reading a row cell by cell
    // without searching the whole sheet each time.
    std::span<const Cell> rowCells(int64_t row) const;
    void appendText(std::string &out, std::span<const Cell> rowCells, int64_t col) const;
    // The same as a view: into the sheet's strings for a text cell, else
    // into scratch.
    std::string_view textView(std::span<const Cell> rowCells, int64_t col,
                              std::string &scratch) const;

private:
    const Cell *findInRow(std::span<const Cell> rowCells, int64_t col) const;
    void appendCellText(std::string &out, const Cell &cell) const;
    void push(Cell cell);

    StringPool strings_;
    std::vector<Cell> cells_;
    bool ordered_ = true;
    size_t maxCells_ = SIZE_MAX;
    bool cellsOverflowed_ = false;
};

} // namespace vorlane::sheet
