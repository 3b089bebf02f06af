/*
 * Finds and reads the workbook-level parts of an Office Open XML package. locateParts follows the
 * package relationships to the workbook part, takes the first sheet entry whose relationship is a
 * worksheet, and notes the shared-strings and styles targets. The other two functions stream those
 * parts. Each part goes through parseXmlPart with a small handler that keeps only what it needs
 * from the element events, and every part is charged to the same InflateBudget.
 */
#include "sheet/xlsx_parts.hpp"

#include "sheet/date_format.hpp"
#include "sheet/ooxml_text.hpp"
#include "sheet/opc_package.hpp"
#include "sheet/xml_stream.hpp"

#include <cstdlib>
#include <unordered_map>

namespace vorlane::sheet {

namespace {

// Only "1" and "true" count; a missing attribute (null) or any other value is false.
bool xmlTrue(const char *value) {
    const std::string_view text = value ? value : "";
    return text == "1" || text == "true";
}

class WorkbookHandler : public XmlHandler {
public:
    std::vector<std::string> sheetIds; // in the workbook's order
    bool date1904 = false;

    void start(const XmlName &name, const char **attributes) override {
        if (name.sheet("workbookPr")) {
            date1904 = xmlTrue(attribute(attributes, "date1904"));
        } else if (name.sheet("sheet")) {
            // attribute matches by local name, so a prefixed id such as r:id is found; a sheet
            // entry without one is skipped.
            const char *id = attribute(attributes, "id");
            if (id)
                sheetIds.emplace_back(id);
        }
    }
    void end(const XmlName &) override {}
};

// Each t outside phonetic runs is unescaped and appended to the pool's open entry, and the end of
// each si closes that entry, so the runs of a rich-text string join into one string; full() stops
// the parse once the pool overflows.
class SharedStringsHandler : public XmlHandler {
public:
    explicit SharedStringsHandler(StringPool &pool) : pool_(pool) {}

    void start(const XmlName &name, const char **) override {
        // phonetic_ counts the rPh elements still open; a t nested in any of them is not captured.
        if (name.sheet("t") && phonetic_ == 0) {
            capturing_ = true;
            raw_.clear();
        } else if (name.sheet("rPh")) {
            ++phonetic_;
        }
    }
    void end(const XmlName &name) override {
        if (name.sheet("t") && capturing_) {
            capturing_ = false;
            decoded_.clear();
            appendUnescapedText(decoded_, raw_);
            pool_.append(decoded_);
        } else if (name.sheet("rPh")) {
            --phonetic_;
        } else if (name.sheet("si")) {
            pool_.finish();
        }
    }
    void text(std::string_view data) override {
        if (capturing_)
            raw_ += data;
    }
    bool full() const override { return pool_.overflowed(); }

private:
    StringPool &pool_;
    int phonetic_ = 0;
    bool capturing_ = false;
    std::string raw_;
    std::string decoded_;
};

// Custom numFmt codes are judged once as date or not and kept by id; each xf under cellXfs then
// appends one entry, so a dateXf index is a cell's s value.
class StylesHandler : public XmlHandler {
public:
    std::vector<bool> dateXf;

    void start(const XmlName &name, const char **attributes) override {
        const char *id = attribute(attributes, "numFmtId");
        // Read for every element; an xf without numFmtId gets 0, while a numFmt without one is
        // skipped below.
        const uint32_t format = id ? static_cast<uint32_t>(std::strtoul(id, nullptr, 10)) : 0;
        if (name.sheet("numFmts")) {
            inFormats_ = true;
        } else if (name.sheet("cellXfs")) {
            inCellXfs_ = true;
        } else if (name.sheet("numFmt") && inFormats_ && id) {
            const char *code = attribute(attributes, "formatCode");
            custom_[format] = code && isDateFormatCode(code);
        } else if (name.sheet("xf") && inCellXfs_) {
            const auto it = custom_.find(format);
            // A custom format with the same id takes precedence over the built-in judgement of
            // that id.
            dateXf.push_back(it != custom_.end() ? it->second : isDateFormatId(format));
        }
    }
    void end(const XmlName &name) override {
        if (name.sheet("numFmts"))
            inFormats_ = false;
        else if (name.sheet("cellXfs"))
            inCellXfs_ = false;
    }

private:
    bool inFormats_ = false;
    bool inCellXfs_ = false;
    std::unordered_map<uint32_t, bool> custom_;
};

} // namespace

Expected<XlsxLayout> locateParts(const ZipArchive &zip, InflateBudget &budget) {
    // Relationships of the package root, named by the empty part name.
    auto packageRels = readRelationships(zip, "", budget);
    if (!packageRels)
        return packageRels.error();
    const Relationship *document = findByKind(*packageRels, "officeDocument");
    // Without an officeDocument relationship the usual workbook path is tried; if neither is in
    // the archive there is no worksheet.
    const std::string workbook = document ? document->target : "xl/workbook.xml";
    if (!zip.locate(workbook))
        return ReadError::NoWorksheet;

    WorkbookHandler sheets;
    if (auto status = parseXmlPart(zip, workbook, budget, sheets); !status)
        return status.error();
    auto rels = readRelationships(zip, workbook, budget);
    if (!rels)
        return rels.error();

    XlsxLayout layout;
    layout.date1904 = sheets.date1904;
    // Sheet ids are tried in workbook order and the first whose relationship is of kind worksheet
    // wins. Example: ids rId3 (another kind) then rId1 (worksheet) select rId1's target.
    for (const std::string &id : sheets.sheetIds) {
        for (const Relationship &rel : *rels)
            if (rel.id == id && isKind(rel, "worksheet"))
                layout.sheet = rel.target;
        if (!layout.sheet.empty())
            break;
    }
    // A target that is missing from the archive fails the same way as no worksheet at all.
    if (layout.sheet.empty() || !zip.locate(layout.sheet))
        return ReadError::NoWorksheet;
    // A missing strings or styles relationship leaves its path empty, which readXlsx treats as
    // none.
    if (const Relationship *strings = findByKind(*rels, "sharedStrings"))
        layout.sharedStrings = strings->target;
    if (const Relationship *styles = findByKind(*rels, "styles"))
        layout.styles = styles->target;
    return layout;
}

Expected<size_t> readXlsxSharedStrings(const ZipArchive &zip, const std::string &path,
                                       InflateBudget &budget, StringPool &pool) {
    SharedStringsHandler handler(pool);
    if (auto status = parseXmlPart(zip, path, budget, handler); !status)
        return status.error();
    return pool.size();
}

Expected<std::vector<bool>> readDateStyles(const ZipArchive &zip, const std::string &path,
                                           InflateBudget &budget) {
    StylesHandler handler;
    if (auto status = parseXmlPart(zip, path, budget, handler); !status)
        return status.error();
    return std::move(handler.dateXf);
}

} // namespace vorlane::sheet
