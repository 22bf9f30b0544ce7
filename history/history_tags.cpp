#include "history/history_tags.h"

namespace {

struct KeptTag {
    uint16_t tag;
    TagShape shape;
};

// The tags whose values stay whole when of their shape; every other tag is
// scanned. A tag's shape is what the history file's value type and the
// export's column make of it.
constexpr KeptTag keptTags[] = {
    // local and host references; the cancelled reference is read in 12
    // characters at most, the local one stands for none as six zeros
    {66, TagShape::reference},
    {67, TagShape::reference},
    {75, TagShape::reference},
    {76, TagShape::reference},
    {68, TagShape::authorization},
    {79, TagShape::logicalNumber},
    {80, TagShape::merchantCode},
    // the fiscal document: an NF-e access key as the file stores it, plain
    {6, TagShape::accessKey},
    {50, TagShape::serial},
    {59, TagShape::hash},
    // numbers
    {1, TagShape::number},
    {3, TagShape::number},
    {5, TagShape::number},
    {8, TagShape::number},
    {10, TagShape::number},
    {11, TagShape::number},
    {18, TagShape::number},
    {70, TagShape::number},
    {71, TagShape::number},
    {72, TagShape::number},
    // dates and amounts, texts of digits
    {69, TagShape::dateTime},
    {77, TagShape::dateTime},
    {73, TagShape::date},
    {4, TagShape::amount},
    {81, TagShape::amount},
    {82, TagShape::amount},
    {83, TagShape::amount},
};

// Asked for every element of every record a copy or an export masks: a
// table of the one-byte tags, where all the kept ones are.
struct ShapeTable {
    TagShape shapes[256] = {};
    constexpr ShapeTable() {
        for (const KeptTag& kept : keptTags) shapes[kept.tag] = kept.shape;
    }
};
static_assert([] {
    for (const KeptTag& kept : keptTags)
        if (kept.tag > 255 || kept.shape == TagShape::none) return false;
    return true;
}());
constexpr ShapeTable shapeTable;

}  // namespace

TagShape historyTagShape(uint16_t tag) {
    return tag < 256 ? shapeTable.shapes[tag] : TagShape::none;
}

TagPolicy historyTagPolicy(uint16_t tag) {
    return historyTagShape(tag) == TagShape::none ? TagPolicy::scan : TagPolicy::keep;
}
