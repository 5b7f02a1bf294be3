#include "annotation/label_blocks.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "annotation/format_table.h"
#include "annotation/label_layout.h"
#include "annotation/label_names.h"
#include "annotation/view_style.h"
#include "core/element_records.h"
#include "core/layer_state.h"
#include "core/project_record.h"
#include "core/reference_lists.h"
#include "platform/vb_convert.h"

namespace fluvanet {

using acad::Point3;
using com::ErrorCode;
using com::SafeArray;
using com::Variant;

namespace {

constexpr Point3 kOrigin{0, 0, 0};
constexpr int32_t kNormalMode = 0;
constexpr const char* kLayerZero = "0";

enum class Layout { GravityPipe, PressurePipe, Node };

struct LabelBlock {
    std::string_view name;
    Layout layout;
    std::string_view type;  // the element type it labels
};

// In the order of the line counts.
constexpr LabelBlock kLabelBlocks[] = {
    {labels::kGravityPipeBlock, Layout::GravityPipe, element_type::kGravityPipe},
    {labels::kPressurePipeBlock, Layout::PressurePipe, element_type::kPressurePipe},
    {labels::kGravityNodeBlock, Layout::Node, element_type::kGravityNode},
    {labels::kPressureNodeBlock, Layout::Node, element_type::kPressureNode},
};
constexpr int32_t kLabelBlockCount = 4;
constexpr int32_t kArrowIndex = kLabelBlockCount;

std::string_view BlockName(int32_t index) {
    return index == kArrowIndex ? labels::kArrowBlock : kLabelBlocks[index].name;
}

// The y of line k of n, s apart. A pipe's lines leave the line through the base point
// empty for the pipe itself; a node's all stand above it.
double LineY(Layout layout, int16_t n, int16_t k, double s) {
    if (layout == Layout::Node) return (n - k + 1) * s;
    // An odd count puts the extra line above a pressure pipe, below a gravity pipe.
    int16_t above = vb::CInt(layout == Layout::PressurePipe ? n / 2.0 + 0.1 : n / 2.0);
    return k <= above ? (above - k + 1) * s : (above - k) * s;
}

void AddLabelLines(acad::AcadBlock& block, Layout layout, int16_t n, double h) {
    for (int16_t k = 1; k <= n; ++k) {
        std::string tag = labels::AttributeTag(k);
        // The definition takes the active text style; its layer is set after adding.
        auto attribute = block.AddAttribute(h, kNormalMode, tag, {0, LineY(layout, n, k, labels::kLineSpacing * h), 0}, tag, "");
        attribute->SetLayer(kLayerZero);
    }
}

// A filled triangle h wide, pointing along +x, its middle on the base point.
void DrawArrow(acad::AcadBlock& block, double h) {
    auto outline = block.AddLightWeightPolyline({-0.75 * h, -0.5 * h, -0.75 * h, 0.5 * h, 0.75 * h, 0});
    outline->SetClosed(true);
    auto fill = block.AddHatch(1, "SOLID", true);
    fill->AppendOuterLoop({outline});
    outline->SetLayer(kLayerZero);
    fill->SetLayer(kLayerZero);
}

// The definition of that name as the drawing finds it, without regard to case; nullptr
// when there is none.
std::shared_ptr<acad::AcadBlock> BlockIfAny(acad::AcadDocument& doc, std::string_view name) {
    try {
        return doc.Blocks()->Item(Variant(name));
    } catch (const com::Error& e) {
        if (e.Code() == ErrorCode::KeyNotFound) return nullptr;
        throw;
    }
}

// A reference gets one attribute for each attribute definition of its block.
bool HoldsLines(const acad::AcadBlock& block, int16_t lines) {
    int32_t attributes = 0;
    for (int32_t i = 0; i < block.Count() && attributes < lines; ++i)
        if (std::dynamic_pointer_cast<acad::AcadAttribute>(block.Item(i))) ++attributes;
    return attributes >= lines;
}

// The layers of what the chosen definitions hold now, which building them deletes.
std::vector<std::string> HeldLayers(acad::AcadDocument& doc, const std::vector<int32_t>& which) {
    std::vector<std::string> held;
    for (int32_t b : which) {
        auto block = BlockIfAny(doc, BlockName(b));
        if (!block) continue;
        const int32_t entities = block->Count();
        for (int32_t i = 0; i < entities; ++i) held.push_back(block->Item(i)->Layer());
    }
    return held;
}

// What building writes: the active layer and "0" for what is added, and what is deleted.
void AddBuildLayers(LayersToWrite& layers, const std::vector<std::string>& held) {
    layers.ActiveLayer().Layer(kLayerZero);
    for (const std::string& layer : held) layers.Layer(layer);
}

// The chosen definitions emptied, or added when missing, and filled for the counts and
// height in the active text style; the others are not touched. Locks are the caller's.
void BuildBlocks(acad::AcadDocument& doc, const std::vector<int16_t>& counts, double h,
                 const std::vector<int32_t>& which) {
    // The platform's names ignore case, and Add would hand back a case variant: such a
    // block is one of ours, emptied and reused like the others.
    std::vector<std::shared_ptr<acad::AcadBlock>> blocks;
    for (int32_t b : which) blocks.push_back(BlockIfAny(doc, BlockName(b)));
    // Emptied, not replaced: the ids stay, and existing references keep their attributes.
    for (const auto& block : blocks)
        if (block)
            while (block->Count() > 0) block->Item(0)->Delete();
    auto table = doc.Blocks();
    for (std::size_t i = 0; i < which.size(); ++i)
        if (!blocks[i]) blocks[i] = table->Add(kOrigin, std::string(BlockName(which[i])));
    for (std::size_t i = 0; i < which.size(); ++i) {
        const int32_t b = which[i];
        if (b == kArrowIndex)
            DrawArrow(*blocks[i], h);
        else
            AddLabelLines(*blocks[i], kLabelBlocks[b].layout, counts[static_cast<std::size_t>(b)], h);
    }
}

std::vector<int16_t> CheckedCounts(const Variant& arCountAttributeStrings) {
    const SafeArray& countArray = arCountAttributeStrings.Array();
    std::vector<int16_t> counts;
    for (int32_t i = 0; i < kLabelBlockCount; ++i) {
        counts.push_back(vb::CInt(countArray.Get(i)));
        if (counts.back() < 0) com::Raise(ErrorCode::InvalidProcedureCall, "a negative count of label lines");
    }
    return counts;
}

double CheckedHeight(const Variant& arAnnoFormat) {
    double h = vb::Val(AnnoFormatTable(arAnnoFormat).Cell(format_row::kTextHeight, 0));
    if (!(h > 0)) com::Raise(ErrorCode::InvalidProcedureCall, "the text height must be above 0");
    return h;
}

// The text style the table names, looked up before anything changes: a missing style
// leaves the drawing as it was.
std::shared_ptr<acad::AcadTextStyle> TableTextStyle(acad::AcadDocument& doc, const Variant& arAnnoFormat) {
    return doc.TextStyles()->Item(Variant(AnnoFormatTable(arAnnoFormat).Cell(format_row::kTextStyle, 0)));
}

const std::vector<int32_t> kAllBlocks{0, 1, 2, 3, kArrowIndex};

}  // namespace

void ViewStyle::DefineAttributeBlocks(acad::AcadDocument& AcadActiveDocument, const Variant& ArAnnoFormat) {
    std::vector<int16_t> counts = GetNumberOfAnnotationStrings(ArAnnoFormat);
    auto style = TableTextStyle(AcadActiveDocument, ArAnnoFormat);
    ActiveTextStyleGuard previousStyle(AcadActiveDocument);
    AcadActiveDocument.SetActiveTextStyle(style);
    InitializeAttributeBlocks(AcadActiveDocument, Variant(SafeArray::FromInt16s(counts)), ArAnnoFormat);
    previousStyle.Restore();
}

void ViewStyle::InitializeAttributeBlocks(acad::AcadDocument& AcadActiveDocument,
                                          const Variant& ArCountAttributeStrings, const Variant& ArAnnoFormat) {
    // Everything is checked before the first block is emptied, the locks included: a locked
    // layer would stop the build with blocks emptied.
    const std::vector<int16_t> counts = CheckedCounts(ArCountAttributeStrings);
    const double h = CheckedHeight(ArAnnoFormat);
    LayersToWrite layers(AcadActiveDocument);
    AddBuildLayers(layers, HeldLayers(AcadActiveDocument, kAllBlocks));
    layers.Require();
    BuildBlocks(AcadActiveDocument, counts, h, kAllBlocks);
}

namespace labels {

Variant ActiveFormatTable(ViewStyle& viewStyle, acad::AcadDocument& doc) {
    // Read only when it is to be told.
    auto activeName = [&doc] {
        return refs::TrailingItems(ProjectRecord::Read(doc).Text(project_entry::kViewStyles))
            .at(view_style_item::kActiveStyle);
    };
    Variant settings;
    try {
        settings = viewStyle.GetActiveViewStyleSettingsArray(doc);
    } catch (const com::Error& e) {
        // The list names a style point the user erased: the style cannot be found through it.
        if (e.Code() != ErrorCode::ObjectNotFound) throw;
        com::Raise(ErrorCode::KeyNotFound, "no usable active view style: view style \"" + activeName() +
                                               "\" cannot be looked up: the view-style list names a point that is "
                                               "gone (" + e.Description() + ")");
    }
    if (vb::CStr(settings.Array().Get(kViewStyleNameSetting)).empty())
        com::Raise(ErrorCode::KeyNotFound,
                   "no usable active view style: the drawing holds no view style \"" + activeName() + "\"");
    try {
        return viewStyle.GetAnnotationFormatArray(settings);
    } catch (const com::Error& e) {
        throw com::Error(e.Number(), "no usable active view style: " + e.Description());
    }
}

NeededBlocks::NeededBlocks(acad::AcadDocument& doc, const Variant& table,
                           const std::set<std::string>& elementTypes) {
    const AnnoFormatTable format(table);
    for (int32_t b = 0; b < kLabelBlockCount; ++b) {
        const std::string_view type = kLabelBlocks[b].type;
        if (!elementTypes.contains(std::string(type))) continue;
        arrow_ = arrow_ || ArrowShown(format, type);
        const int16_t lines = LinesShown(table, type);
        if (lines == 0) continue;
        labelBlocks_.push_back(kLabelBlocks[b].name);
        auto block = BlockIfAny(doc, kLabelBlocks[b].name);
        if (!block || !HoldsLines(*block, lines)) toDefine_.push_back(b);
    }
    if (arrow_ && !BlockIfAny(doc, kArrowBlock)) toDefine_.push_back(kArrowIndex);
    if (Ready()) return;
    table_ = table;
    // What defining reads fails here, before the caller's first write.
    CheckedHeight(table_);
    TableTextStyle(doc, table_);
    held_ = HeldLayers(doc, toDefine_);
}

void NeededBlocks::AddLayers(LayersToWrite& layers) const {
    if (!Ready()) AddBuildLayers(layers, held_);
}

void NeededBlocks::Define(ViewStyle& viewStyle, acad::AcadDocument& doc) const {
    if (Ready()) return;
    const std::vector<int16_t> counts = viewStyle.GetNumberOfAnnotationStrings(table_);
    const double h = CheckedHeight(table_);
    auto style = TableTextStyle(doc, table_);
    LayersToWrite layers(doc);
    AddLayers(layers);
    layers.Require();
    ActiveTextStyleGuard previousStyle(doc);
    doc.SetActiveTextStyle(style);
    BuildBlocks(doc, counts, h, toDefine_);
    previousStyle.Restore();
}

void NeededBlocks::DefineThroughLocks(ViewStyle& viewStyle, General& general, acad::AcadDocument& doc) const {
    if (Ready()) return;
    LayersToWrite layers(doc);
    AddLayers(layers);
    // Opening never changes the current layer: it stays current, and comes back as it was.
    OpenedLayersGuard opened(general, doc, refs::LeadingList(layers.Names()));
    Define(viewStyle, doc);
    opened.Restore();
}

NewLabels::NewLabels(acad::AcadDocument& doc, const Variant& table, const std::set<std::string>& elementTypes,
                     std::string network)
    : network_(std::move(network)), blocks_(doc, table, elementTypes) {}

void NewLabels::AddLayers(LayersToWrite& layers) const {
    blocks_.AddLayers(layers);
    for (std::string_view block : blocks_.LabelBlocks())
        layers.Insertion(block).Layer(network_ + std::string(kAnnotationLayerSuffix));
    if (blocks_.Arrow()) layers.Insertion(kArrowBlock).Layer(network_ + std::string(kArrowLayerSuffix));
}

void NewLabels::MakeMissingLayers(General& general, acad::AcadDocument& doc,
                                  std::vector<std::shared_ptr<acad::AcadLayer>>& made) const {
    auto make = [&](std::string_view layerType) {
        if (auto layer = MakeStandardLayerIfMissing(general, doc, network_, std::string(layerType)))
            made.push_back(std::move(layer));
    };
    if (!blocks_.LabelBlocks().empty()) make(kAnnotationLayerType);
    if (blocks_.Arrow()) make(kArrowLayerType);
}

}  // namespace labels

}  // namespace fluvanet
