#pragma once
// What labelling elements needs of the label and arrow block definitions, made sure of
// before a caller writes anything.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/view_style.h"
#include "core/layer_state.h"
#include "platform/acad_document.h"
#include "platform/variant.h"

namespace fluvanet::labels {

// The active view style's annotation format table. A drawing without a usable one (no
// style point of the active style's name, a listed point that is gone, or settings that
// cannot be read) raises an error that says so and names the style it looked for.
com::Variant ActiveFormatTable(ViewStyle& viewStyle, acad::AcadDocument& doc);

// The attributes a label block of this element type's kind must hold for this table, as
// the definitions count them (the flags' numeric values): never fewer than the lines a
// label writes. 0 for any other type.
int16_t LinesShown(const com::Variant& table, std::string_view elementType);

// The definitions that labelling elements of these types with `table` inserts: the label
// block of each type that shows lines, and the arrow when a pipe type shows arrows. Those
// the drawing lacks, or holds with fewer attributes than the lines, are to be defined from
// the table; every other definition, used or not, is left as it is. Read when made: a
// caller makes it before its first write and defines before it inserts.
class NeededBlocks {
public:
    NeededBlocks(acad::AcadDocument& doc, const com::Variant& table, const std::set<std::string>& elementTypes);

    bool Ready() const { return toDefine_.empty(); }
    // The label blocks inserted (those of the types that show lines) and whether an arrow is.
    const std::vector<std::string_view>& LabelBlocks() const { return labelBlocks_; }
    bool Arrow() const { return arrow_; }
    // What defining writes: new entities start on the active layer and go to "0", and a
    // definition refilled loses what it holds. Nothing when ready.
    void AddLayers(LayersToWrite& layers) const;
    // Defines what is missing or too small, in the table's text style, the active one put
    // back after. A locked layer it would write refuses first, with nothing changed.
    void Define(ViewStyle& viewStyle, acad::AcadDocument& doc) const;
    // The same for upkeep, which cannot refuse: through the locks of what it writes, each
    // layer locked (and frozen) again as it was, the current layer still current.
    void DefineThroughLocks(ViewStyle& viewStyle, General& general, acad::AcadDocument& doc) const;

private:
    com::Variant table_;             // kept only when there is something to define from it
    std::vector<int32_t> toDefine_;  // indices of the five definitions
    std::vector<std::string> held_;  // the layers of what those hold now
    std::vector<std::string_view> labelBlocks_;
    bool arrow_ = false;
};

// What the new labels of one step need, for elements of these types in `network`: their
// definitions (above) and the layers inserting them writes. Made before the step's first
// write, from the table its labels are drawn with; it reads the table only then.
class NewLabels {
public:
    NewLabels(acad::AcadDocument& doc, const com::Variant& table, const std::set<std::string>& elementTypes,
              std::string network);

    // Only the layers of what is inserted: a label block starts on the active layer, goes to
    // the network's annotation layer and its attributes take their definitions' layers; an
    // arrow goes to the arrow layer. A type that shows no lines adds no label; the
    // definitions to be made add theirs.
    void AddLayers(LayersToWrite& layers) const;
    void DefineBlocks(ViewStyle& viewStyle, acad::AcadDocument& doc) const { blocks_.Define(viewStyle, doc); }
    // The annotation and arrow layers these labels go on that the user purged, made again
    // once nothing can refuse, and added to `made` for a caller that takes them out again
    // when it fails.
    void MakeMissingLayers(General& general, acad::AcadDocument& doc,
                           std::vector<std::shared_ptr<acad::AcadLayer>>& made) const;

private:
    std::string network_;
    NeededBlocks blocks_;
};

}  // namespace fluvanet::labels
