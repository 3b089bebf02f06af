#pragma once

#include "sheet/read_error.hpp"
#include "sheet/zip_archive.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vorlane::sheet {

struct Relationship {
    std::string id;
    std::string type;
    std::string target; // part path inside the package, resolved
};

// The part a relationship target names, from the part that holds the
// relationship: "worksheets/sheet1.xml" from "xl/workbook.xml" is
// "xl/worksheets/sheet1.xml", "/xl/x.xml" is "xl/x.xml".
std::string resolveTarget(std::string_view sourcePart, std::string_view target);

// The relationships of a part (sourcePart "" for the package itself), read
// from its "_rels/NAME.rels" part; none when that part is missing.
Expected<std::vector<Relationship>>
readRelationships(const ZipArchive &zip, std::string_view sourcePart, InflateBudget &budget);

// Whether a relationship's type ends with "/" + kind (transitional and
// strict type URIs differ only before it).
bool isKind(const Relationship &rel, std::string_view kind);
// The first relationship of that kind.
const Relationship *findByKind(const std::vector<Relationship> &rels, std::string_view kind);

} // namespace vorlane::sheet
