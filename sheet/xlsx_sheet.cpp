/*
 * Streams a worksheet part into a Worksheet. SheetHandler keeps the current row and cell from
 * element events: startCell records position, type and style, v and inline t elements collect
 * text, and endCell stores the value by the cell's type. Positions come from r attributes when
 * they parse, and otherwise follow on from the previous row or cell. Numbers in date-styled cells
 * of 1904 workbooks are shifted into the 1900 system's days.
 */
#include "sheet/xlsx_sheet.hpp"

#include "sheet/date_format.hpp"
#include "sheet/iso_date.hpp"
#include "sheet/ooxml_text.hpp"
#include "sheet/xml_stream.hpp"

#include <charconv>
#include <cstdlib>

namespace vorlane::sheet {

namespace {

enum class CellType { Number, Shared, Inline, Formula, Boolean, Error, Date, Other };

// A cell without t is a number, as the format defaults; unknown types become Other and keep their
// value as text.
CellType cellType(const char *t) {
    const std::string_view type = t ? t : "n";
    if (type == "n")
        return CellType::Number;
    if (type == "s")
        return CellType::Shared;
    if (type == "inlineStr")
        return CellType::Inline;
    if (type == "str")
        return CellType::Formula;
    if (type == "b")
        return CellType::Boolean;
    if (type == "e")
        return CellType::Error;
    if (type == "d")
        return CellType::Date;
    return CellType::Other;
}

// Only spaces, tabs, CR and LF are stripped, and all-blank text yields empty. Example: " 12\n"
// gives "12".
std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

class SheetHandler : public XmlHandler {
public:
    SheetHandler(const SheetContext &context, Worksheet &sheet)
        : context_(context), sheet_(sheet) {}
    bool full() const override { return sheet_.overflowed(); }

    void start(const XmlName &name, const char **attributes) override;
    void end(const XmlName &name) override;
    void text(std::string_view data) override {
        if (capturing_)
            raw_ += data;
    }

private:
    void startRow(const char **attributes);
    void startCell(const char **attributes);
    void endCell();
    void number(std::string_view value);

    const SheetContext &context_;
    Worksheet &sheet_;

    // Starts at -1 so that a first row without r becomes row 0.
    int64_t row_ = -1;    // current row
    int64_t nextCol_ = 0; // column of a cell without r
    bool inCell_ = false;
    // False when a cell without a usable r falls outside kXlsxRows or kXlsxColumns; such a cell is
    // read but not stored.
    bool cellValid_ = false;
    CellRef cell_{};
    CellType type_ = CellType::Number;
    uint32_t style_ = 0;
    bool hasValue_ = false;
    std::string value_;  // <v> of the cell
    std::string inline_; // <is> text of the cell, unescaped
    bool inInline_ = false;
    // Depth of open rPh elements; text inside them is never captured.
    int phonetic_ = 0;
    bool capturing_ = false;
    std::string raw_;
};

void SheetHandler::start(const XmlName &name, const char **attributes) {
    if (name.sheet("c")) {
        startCell(attributes);
    } else if (name.sheet("v") && inCell_) {
        capturing_ = true;
        raw_.clear();
    } else if (name.sheet("t") && inInline_ && phonetic_ == 0) {
        capturing_ = true;
        raw_.clear();
    } else if (name.sheet("is") && inCell_) {
        inInline_ = true;
    } else if (name.sheet("rPh")) {
        ++phonetic_;
    } else if (name.sheet("row")) {
        startRow(attributes);
    }
}

void SheetHandler::end(const XmlName &name) {
    if (name.sheet("c")) {
        endCell();
    } else if (name.sheet("v") && capturing_) {
        capturing_ = false;
        // swap hands the text over without a copy; raw_ is cleared when the next capture starts.
        value_.swap(raw_);
        hasValue_ = true;
    } else if (name.sheet("t") && capturing_) {
        capturing_ = false;
        appendUnescapedText(inline_, raw_);
    } else if (name.sheet("is")) {
        inInline_ = false;
    } else if (name.sheet("rPh")) {
        --phonetic_;
    }
}

void SheetHandler::startRow(const char **attributes) {
    const char *r = attribute(attributes, "r");
    const auto given = r ? parseRowNumber(r) : std::nullopt;
    // A row without a parsable r follows the previous one, and each row restarts the implicit
    // column at 0.
    row_ = given ? int64_t{*given} : row_ + 1;
    nextCol_ = 0;
}

void SheetHandler::startCell(const char **attributes) {
    // One pass over the attributes: this runs for every cell of the sheet.
    const char *r = nullptr;
    const char *t = nullptr;
    const char *s = nullptr;
    for (const char **a = attributes; a[0]; a += 2) {
        const std::string_view name = localName(a[0]);
        if (name == "r")
            r = a[1];
        else if (name == "t")
            t = a[1];
        else if (name == "s")
            s = a[1];
    }
    // A parsable r wins; otherwise the position follows on. Example: after a cell given at column
    // index 2, a cell without r lands at column 3 of the current row.
    const auto given = r ? parseCellRef(r) : std::nullopt;
    if (given) {
        cell_ = *given;
        cellValid_ = true;
    } else {
        // Cells met before any row element go to row 0.
        const int64_t row = row_ < 0 ? 0 : row_;
        cellValid_ = row < kXlsxRows && nextCol_ < kXlsxColumns;
        cell_ = {static_cast<uint32_t>(row), static_cast<uint32_t>(nextCol_)};
    }
    // Advances even past an out-of-range cell, so the cells after it keep counting from it.
    nextCol_ = int64_t{cell_.col} + 1;
    type_ = cellType(t);
    // A missing or non-numeric s gives style 0.
    style_ = s ? static_cast<uint32_t>(std::strtoul(s, nullptr, 10)) : 0;
    inCell_ = true;
    hasValue_ = false;
    value_.clear();
    inline_.clear();
    inInline_ = false;
}

void SheetHandler::number(std::string_view text) {
    const std::string_view value = trimmed(text);
    double number = 0;
    auto res = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole trimmed text must parse; empty, partial such as "12abc" or non-numeric values
    // leave the cell unset.
    if (value.empty() || res.ec != std::errc() || res.ptr != value.data() + value.size())
        return;
    const auto *dates = context_.dateXf;
    // Only with dateXf given (1904 workbooks) and a date style; a style index past the list is not
    // a date.
    if (dates && style_ < dates->size() && (*dates)[style_])
        number += kDays1904;
    sheet_.setNumber(cell_.row, cell_.col, number);
}

void SheetHandler::endCell() {
    inCell_ = false;
    capturing_ = false;
    // The state is reset above before an invalid position is dropped.
    if (!cellValid_)
        return;
    const uint32_t row = cell_.row;
    const uint32_t col = cell_.col;
    switch (type_) {
    case CellType::Number:
        if (hasValue_)
            number(value_);
        break;
    case CellType::Shared: {
        const std::string_view value = trimmed(value_);
        uint32_t index = 0;
        auto res = std::from_chars(value.data(), value.data() + value.size(), index);
        // The index must parse fully and be below the shared-string count; otherwise the cell
        // stays empty.
        if (hasValue_ && res.ec == std::errc() && res.ptr == value.data() + value.size() &&
            index < context_.sharedStrings)
            sheet_.setTextId(row, col, index);
        break;
    }
    case CellType::Inline:
        // Stored even when no t held text, as an empty string.
        sheet_.setText(row, col, inline_);
        break;
    case CellType::Date:
        // Already in the 1900 system's days, whatever the workbook's.
        if (const auto days = hasValue_ ? isoDayNumber(value_) : std::nullopt) {
            sheet_.setNumber(row, col, *days);
            break;
        }
        [[fallthrough]]; // not a date after all: kept as written
    case CellType::Formula:
    case CellType::Other:
        if (hasValue_) {
            std::string text;
            appendUnescapedText(text, value_);
            sheet_.setText(row, col, text);
        }
        break;
    case CellType::Boolean: {
        const std::string_view value = trimmed(value_);
        if (value == "1" || value == "true")
            sheet_.setBoolean(row, col, true);
        else if (value == "0" || value == "false")
            sheet_.setBoolean(row, col, false);
        break;
    }
    case CellType::Error:
        // Marked as an error whatever its v says; the text is not kept.
        sheet_.setError(row, col);
        break;
    }
}

} // namespace

Status readXlsxSheet(const ZipArchive &zip, const std::string &path, InflateBudget &budget,
                     const SheetContext &context, Worksheet &sheet) {
    SheetHandler handler(context, sheet);
    return parseXmlPart(zip, path, budget, handler);
}

} // namespace vorlane::sheet
