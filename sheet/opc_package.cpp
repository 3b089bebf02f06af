/*
 * Reads OPC relationship parts of an xlsx package. readRelationships builds the ".rels" path that
 * sits beside a part and parses it with RelationshipsHandler. The handler keeps internal
 * Relationship elements and resolves each target against the source part with resolveTarget.
 * isKind and findByKind then select relationships by the last segment of their type.
 */
#include "sheet/opc_package.hpp"

#include "sheet/xml_stream.hpp"

namespace vorlane::sheet {

namespace {

// The folder keeps its trailing slash, and a part with no slash (the package's "") has folder "".
std::string_view folderOf(std::string_view part) {
    const size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
}

class RelationshipsHandler : public XmlHandler {
public:
    RelationshipsHandler(std::string_view source, std::vector<Relationship> &out)
        : source_(source), out_(out) {}

    void start(const XmlName &name, const char **attributes) override {
        if (!name.is(XmlNs::Relationships, "Relationship"))
            return;
        const char *id = attribute(attributes, "Id");
        const char *type = attribute(attributes, "Type");
        const char *target = attribute(attributes, "Target");
        const char *mode = attribute(attributes, "TargetMode");
        // Elements missing Id, Type or Target are skipped, and so are external targets, which name
        // no part inside the package.
        if (!id || !type || !target || (mode && std::string_view(mode) == "External"))
            return;
        out_.push_back({id, type, resolveTarget(source_, target)});
    }
    void end(const XmlName &) override {}

private:
    std::string_view source_;
    std::vector<Relationship> &out_;
};

} // namespace

std::string resolveTarget(std::string_view sourcePart, std::string_view target) {
    std::string joined;
    if (target.starts_with('/'))
        joined = target.substr(1);
    else
        joined = std::string(folderOf(sourcePart)) + std::string(target);
    std::vector<std::string_view> segments;
    std::string_view rest = joined;
    // Segments split on both '/' and '\\'. A ".." drops the previous segment but never climbs
    // above the package root, and "." and empty segments vanish. For example, "xl/" plus
    // "../docProps/app.xml" becomes "docProps/app.xml".
    while (!rest.empty()) {
        const size_t slash = rest.find_first_of("/\\");
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
    }
    std::string path;
    for (std::string_view segment : segments) {
        if (!path.empty())
            path += '/';
        path += segment;
    }
    return path;
}

Expected<std::vector<Relationship>>
readRelationships(const ZipArchive &zip, std::string_view sourcePart, InflateBudget &budget) {
    const std::string_view folder = folderOf(sourcePart);
    // For example, "xl/workbook.xml" maps to "xl/_rels/workbook.xml.rels", and the package itself
    // ("") maps to "_rels/.rels".
    const std::string relsPath =
        std::string(folder) + "_rels/" + std::string(sourcePart.substr(folder.size())) + ".rels";
    std::vector<Relationship> rels;
    // A part with no relationships part gets an empty list, not an error.
    if (!zip.locate(relsPath))
        return rels;
    RelationshipsHandler handler(sourcePart, rels);
    if (auto status = parseXmlPart(zip, relsPath, budget, handler); !status)
        return status.error();
    return rels;
}

bool isKind(const Relationship &rel, std::string_view kind) {
    const std::string_view type = rel.type;
    // The slash check keeps kind "sheet" from matching a type ending "/worksheet", where the
    // character before "sheet" is 'k'.
    return type.size() > kind.size() && type.ends_with(kind) &&
           type[type.size() - kind.size() - 1] == '/';
}

const Relationship *findByKind(const std::vector<Relationship> &rels, std::string_view kind) {
    for (const Relationship &rel : rels)
        if (isKind(rel, kind))
            return &rel;
    return nullptr;
}

} // namespace vorlane::sheet
