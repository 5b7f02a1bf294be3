/*
 * Inserts the label block and direction arrow of a pipe or node, links both to their owner's
 * record, and provides the attribute layout helpers that updating shares. InsertLabel checks
 * everything first: the element type, the blocks it needs and the layers it will write. Only then
 * does it insert the label and arrow, write a link record on each and the owner's references to
 * them, and write the owner's record last. If anything fails after that point, what it inserted
 * and the layers it made are deleted with events off, and the error is rethrown. The four entry
 * points that call InsertLabel differ only in where the table, lines, network and correction come
 * from.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/format_table.h"
#include "annotation/label_blocks.h"
#include "annotation/label_context.h"
#include "annotation/label_layout.h"
#include "annotation/label_names.h"
#include "annotation/view_style.h"
#include "core/element_records.h"
#include "core/finite_reals.h"
#include "core/general.h"
#include "core/layer_state.h"
#include "core/reference_lists.h"
#include "editing/pipe_node_records.h"
#include "platform/vb_convert.h"

namespace fluvanet {

using com::ErrorCode;
using com::Raise;
using com::Variant;

// ---- shared with updating -------------------------------------------------------------

namespace labels {

// Reads indices 0 to 3 of the anchor array as doubles, in the order the Anchor's members are
// declared: x, y, theta, arrow.
Anchor ReadAnchor(const Variant& anchor) {
    const com::SafeArray& a = anchor.Array();
    return {vb::CDbl(a.Get(0)), vb::CDbl(a.Get(1)), vb::CDbl(a.Get(2)), vb::CDbl(a.Get(3))};
}

// A non-array or an empty array yields no lines, and the caller then inserts no label block.
std::optional<std::vector<std::string>> LabelLines(const Variant& arAnnoStrings) {
    if (!arAnnoStrings.IsArray()) return std::nullopt;
    std::vector<std::string> lines = arAnnoStrings.Array().ToStrings();
    vb::Count16(lines.size());
    if (lines.empty()) return std::nullopt;
    return lines;
}

// Uses the same spacing times text height that AddLabelLines gives the definitions, so laid-out
// lines match the attribute definitions.
double LineSpacing(const AnnoFormatTable& table) { return kLineSpacing * vb::Val(table.Cell(format_row::kTextHeight, 0)); }

// The flag must read exactly 1, and nodes never get an arrow.
bool ArrowShown(const AnnoFormatTable& table, std::string_view elementType) {
    if (elementType == element_type::kGravityPipe) return table.FlagValue(format_row::kGravityArrow) == 1;
    if (elementType == element_type::kPressurePipe) return table.FlagValue(format_row::kPressureArrow) == 1;
    return false;
}

namespace {

constexpr int32_t kMiddleCenter = 10;

// i is zero-based, while the message reports the one-based line that has no attribute.
void RequireAttribute(const std::vector<std::shared_ptr<acad::AcadAttributeReference>>& attributes, int16_t i) {
    if (static_cast<std::size_t>(i) >= attributes.size())
        Raise(ErrorCode::SubscriptOutOfRange, "the label block has " + std::to_string(attributes.size()) +
                                                  " attributes, line " + std::to_string(i + 1) + " has none");
}

}  // namespace

// Checking the index of the last line covers all lines, because the indices are contiguous; zero
// lines check nothing.
void RequireAttributes(const std::vector<std::shared_ptr<acad::AcadAttributeReference>>& attributes,
                       std::size_t lines) {
    if (lines > 0) RequireAttribute(attributes, vb::Count16(lines - 1));
}

void LayOutLines(const std::vector<std::shared_ptr<acad::AcadAttributeReference>>& attributes,
                 const std::vector<std::string>& lines, bool pipe, const Anchor& anchor, double spacing) {
    const int16_t n = vb::Count16(lines.size());
    // A pipe keeps half its lines, the odd one included, on the left; the gap is the pipe.
    const int16_t m = pipe ? vb::CInt(n / 2.0 + 0.1) : n;
    // Each line is offset by d along (-sin θ, cos θ), the normal to the left of direction θ.
    const double sine = std::sin(anchor.theta), cosine = std::cos(anchor.theta);
    // Pipe, n = 3, m = 2: the lines sit at 2s, s and -s, leaving 0 for the pipe. Node, n = 3: the
    // lines sit at 3s, 2s and s.
    double d = m * spacing;
    for (int16_t i = 0; i < n; ++i) {
        RequireAttribute(attributes, i);
        acad::AcadAttributeReference& attribute = *attributes[static_cast<std::size_t>(i)];
        attribute.SetTextString(lines[static_cast<std::size_t>(i)]);
        attribute.SetAlignment(kMiddleCenter);
        // The extra step at the first line past m leaves the gap at distance 0.
        if (i == m) d -= spacing;
        attribute.SetTextAlignmentPoint({anchor.x - sine * d, anchor.y + cosine * d, 0});
        attribute.SetRotation(anchor.theta);
        attribute.Update();
        d -= spacing;
    }
}

// Sets only the text; position, alignment and rotation stay as they are, and attributes past the
// line count keep their old text.
void WriteLines(const std::vector<std::shared_ptr<acad::AcadAttributeReference>>& attributes,
                const std::vector<std::string>& lines) {
    const int16_t n = vb::Count16(lines.size());
    for (int16_t i = 0; i < n; ++i) {
        RequireAttribute(attributes, i);
        attributes[static_cast<std::size_t>(i)]->SetTextString(lines[static_cast<std::size_t>(i)]);
    }
}

}  // namespace labels

// ---- insertion ------------------------------------------------------------------------

namespace {

// One code for each of the five values WriteLinkRecord passes, in the same order.
const std::vector<int16_t> kLinkRecordCodes{1001, 1000, 1000, 1000, 1000};

// The entries of the owner that name its label block and arrow.
struct OwnerEntries {
    // Entry indices into the owner's record, not values.
    int32_t labelKey, labelId;
    std::optional<int32_t> arrowKey, arrowId;  // pipes only
};

OwnerEntries EntriesOf(bool pipe) {
    if (pipe) return {pipe_entry::kLabelBlockLabel, pipe_entry::kLabelBlockId, pipe_entry::kArrowLabel, pipe_entry::kArrowId};
    return {node_entry::kLabelBlockLabel, node_entry::kLabelBlockId, std::nullopt, std::nullopt};
}

// The platform's own error for a block or layer the insertion needs and the drawing lacks,
// raised before anything is inserted. Names are looked up as the drawing does, without
// regard to case.
void RequireBlock(acad::AcadDocument& doc, std::string_view name) {
    // Turns a missing name into UndefinedBlock carrying the name; any other error is rethrown
    // unchanged.
    try {
        doc.Blocks()->Item(Variant(name));
    } catch (const com::Error& e) {
        if (e.Code() == ErrorCode::KeyNotFound) Raise(ErrorCode::UndefinedBlock, std::string(name));
        throw;
    }
}

// Label block and arrow record: no kind word, the network and the key; the owner by label
// and by identifier.
void WriteLinkRecord(const std::shared_ptr<acad::AcadBlockReference>& object, std::string_view type,
                     const std::string& network, const std::string& key, const std::string& ownerLabel,
                     const std::string& ownerId) {
    // Values written: the app name, the combined network and key, the element type, and references
    // to the owner's label and identifier.
    ElementRecord::Create(object, kLinkRecordCodes,
                          {Variant(kAppName), Variant(labels::CombinedLabel(network, key)), Variant(type),
                           Variant(refs::Reference(ownerLabel)), Variant(refs::Reference(ownerId))})
        .Write();
}

// Inside a catch block: what a failed insertion made goes again, with events off so that
// no erase handler empties the owner's references to its earlier label. What cannot go
// is told, not left behind unnamed.
[[noreturn]] void DeleteInsertedAndRethrow(General& general, acad::AcadDocument& doc,
                                           const std::vector<std::shared_ptr<acad::AcadEntity>>& inserted,
                                           const std::vector<std::shared_ptr<acad::AcadLayer>>& madeLayers) {
    std::optional<EventsOffGuard> eventsOff;
    // The events guard is built as the first undo step, before any deletion. It lives in the
    // optional, so it stays in force until this frame unwinds.
    std::vector<std::function<void()>> undo{[&] { eventsOff.emplace(general, doc); }};
    for (const auto& entity : inserted)
        undo.emplace_back([&entity] {
            // An entity already erased is skipped rather than deleted twice.
            if (!entity->Erased()) entity->Delete();
        });
    // Layers are listed after the entities, so they come after what was inserted on them.
    for (const auto& layer : madeLayers) undo.emplace_back([&layer] { layer->Delete(); });
    UndoAndRethrow(undo);
}

// Holds references: the caller's lines and table must outlive the insertion.
struct Insertion {
    const Variant& lines;
    const Variant& table;
    std::optional<std::string> network;  // none: the owner's own, and the label on its annotation layer
    double correction;
};

std::vector<std::shared_ptr<acad::AcadEntity>> InsertLabel(ViewStyle& self, General& general, acad::AcadDocument& doc,
                                                           acad::AcadEntity& entity, const Insertion& how) {
    // An owning pointer to the entity, needed to read its record and to compute its identifier.
    auto owner = std::static_pointer_cast<acad::AcadEntity>(entity.shared_from_this());
    ElementRecord record = ElementRecord::Read(owner);
    // Any other element type raises here, before the record or drawing changes.
    RequireElementType(record,
                       {element_type::kGravityPipe, element_type::kPressurePipe, element_type::kGravityNode,
                        element_type::kPressureNode},
                       "a pipe or node");
    const std::string type = record.ElementType();
    const bool pipe = element_type::IsPipe(type);
    const Variant& combined = record.Get(pipe_entry::kCombinedLabel);
    const std::string ownerLabel = general.EntityLabelFromCombined(combined);
    // A given network overrides the one in the owner's combined label.
    const std::string network = how.network ? *how.network : general.EntityNetworkFromCombined(combined);
    const std::string ownerId = IdText(*owner);

    const OwnerEntries entries = EntriesOf(pipe);
    // Clears the old references only in this copy. The stored record changes at Write, so a
    // failure before then leaves the owner's earlier references intact.
    record.Set(entries.labelKey, Variant(""));
    record.Set(entries.labelId, Variant(""));
    if (pipe) {
        record.Set(*entries.arrowKey, Variant(""));
        record.Set(*entries.arrowId, Variant(""));
    }

    AnnoFormatTable table(how.table);
    const std::optional<std::vector<std::string>> lines = labels::LabelLines(how.lines);
    const bool arrow = pipe && labels::ArrowShown(table, type);
    const std::string annotationLayer = network + std::string(labels::kAnnotationLayerSuffix);
    const std::string arrowLayer = network + std::string(labels::kArrowLayerSuffix);
    const std::string_view labelBlock = labels::LabelBlockOf(type);
    // Everything the insertion needs is there, and the layers of what goes in are open,
    // before the first object goes in: one inserted on a locked layer could be neither
    // written nor taken out again. A label layer the user purged is made again, once
    // nothing can refuse.
    LayersToWrite layers(doc);
    std::vector<std::string_view> layerTypes;
    if (lines) {
        RequireBlock(doc, labelBlock);
        layers.Insertion(labelBlock);
        // With a network given, the label keeps the layer it is inserted on, and no annotation
        // layer is checked or remade.
        if (!how.network) {
            layers.Layer(annotationLayer);
            layerTypes.push_back(labels::kAnnotationLayerType);
        }
    }
    if (arrow) {
        RequireBlock(doc, labels::kArrowBlock);
        layers.Insertion(labels::kArrowBlock).Layer(arrowLayer);
        layerTypes.push_back(labels::kArrowLayerType);
    }
    layers.Require();
    // The anchor comes from GetAnnoXYTheta for this kind of owner and the correction angle.
    const labels::Anchor anchor =
        labels::ReadAnchor(self.GetAnnoXYTheta(entity, pipe ? "Pipe" : "Node", how.correction));
    const acad::Point3 at{anchor.x, anchor.y, 0};

    std::vector<std::shared_ptr<acad::AcadEntity>> inserted;
    std::vector<std::shared_ptr<acad::AcadLayer>> madeLayers;
    try {
        // Layers are made inside the try, so a later failure deletes them as well.
        for (std::string_view layerType : layerTypes)
            if (auto made = MakeStandardLayerIfMissing(general, doc, network, std::string(layerType)))
                madeLayers.push_back(made);
        // Without lines there is nothing to show and nothing would find the block: none goes in.
        if (lines) {
            // Inserted at scale 1 and rotation 0; LayOutLines rotates each attribute by theta
            // instead.
            auto label = doc.ModelSpace()->InsertBlock(at, std::string(labelBlock), 1, 1, 1, 0);
            inserted.push_back(label);
            if (!how.network) label->SetLayer(annotationLayer);
            auto attributes = label->GetAttributes();
            // A definition with fewer attributes than lines raises here, and the catch then
            // deletes the label just inserted.
            if (attributes.size() < lines->size())
                Raise(ErrorCode::SubscriptOutOfRange, std::string(labelBlock) + " has " +
                                                          std::to_string(attributes.size()) + " attributes for " +
                                                          std::to_string(lines->size()) + " lines");
            labels::LayOutLines(attributes, *lines, pipe, anchor, labels::LineSpacing(table));
            const std::string key = labels::LabelKey(ownerLabel);
            WriteLinkRecord(label, element_type::kAnnotation, network, key, ownerLabel, ownerId);
            record.Set(entries.labelKey, Variant(refs::Reference(key)));
            record.Set(entries.labelId, Variant(refs::Reference(IdText(*label))));
        }
        if (arrow) {
            // The arrow alone is rotated, by the anchor's arrow angle, and it always goes on the
            // arrow layer.
            auto direction = doc.ModelSpace()->InsertBlock(at, std::string(labels::kArrowBlock), 1, 1, 1, anchor.arrow);
            inserted.push_back(direction);
            direction->SetLayer(arrowLayer);
            const std::string key = labels::ArrowKey(ownerLabel);
            WriteLinkRecord(direction, element_type::kArrow, network, key, ownerLabel, ownerId);
            record.Set(*entries.arrowKey, Variant(refs::Reference(key)));
            record.Set(*entries.arrowId, Variant(refs::Reference(IdText(*direction))));
        }
        // Written once, last: the owner names only objects that were fully inserted, and with
        // neither lines nor arrow its references are simply cleared.
        record.Write();
    } catch (...) {
        // No owner names an object that is not there, and nothing stays that no owner names.
        DeleteInsertedAndRethrow(general, doc, inserted, madeLayers);
    }
    // Empty when there were no lines and no arrow.
    return inserted;
}

}  // namespace

void ViewStyle::InsertAnnotationsForNewEntity(acad::AcadDocument& AcadActiveDocument, acad::AcadEntity& Entity,
                                              const double& CorrectionAngleForCS) {
    // Rejects a non-finite correction before anything is read.
    RequireFinite("the correction angle", CorrectionAngleForCS);
    // Raises, naming the style, when the drawing has no usable active view style.
    Variant table = labels::ActiveFormatTable(*this, AcadActiveDocument);
    Variant lines = GetAnnotationStrings(AcadActiveDocument, Entity, table);
    InsertLabel(*this, *general_, AcadActiveDocument, Entity, {lines, table, std::nullopt, CorrectionAngleForCS});
}

LabelContext labels::ReadContext(ViewStyle& viewStyle, General& general, acad::AcadDocument& doc) {
    // Reads the table, units and correction once, for a caller that labels many elements with
    // them.
    return {ActiveFormatTable(viewStyle, doc), general.GetModelUnits(doc), general.GetCorrectionAngleForCS(doc)};
}

void labels::InsertForNewEntity(ViewStyle& viewStyle, General& general, acad::AcadDocument& doc,
                                acad::AcadEntity& entity, const LabelContext& context) {
    // Reads the owner's record so AnnotationStrings can use it with the context's units, without
    // reading them again.
    ElementRecord record = ElementRecord::Read(std::static_pointer_cast<acad::AcadObject>(entity.shared_from_this()));
    Variant lines = AnnotationStrings(general, doc, entity, record, context.table, context.units);
    InsertLabel(viewStyle, general, doc, entity, {lines, context.table, std::nullopt, context.correction});
}

void ViewStyle::InsertAnnotations(acad::AcadDocument& AcadActiveDocument, acad::AcadEntity& Entity,
                                  const Variant& ArAnnoStrings, const std::string& NetName,
                                  const double& CorrectionAngleForCS, const Variant& ArAnnoFormat) {
    RequireFinite("the correction angle", CorrectionAngleForCS);
    // Passing NetName as the network keeps the label on its insertion layer and puts the arrow on
    // NetName's arrow layer.
    InsertLabel(*this, *general_, AcadActiveDocument, Entity, {ArAnnoStrings, ArAnnoFormat, NetName, CorrectionAngleForCS});
}

std::vector<std::shared_ptr<acad::AcadEntity>> labels::InsertForNetwork(ViewStyle& viewStyle, General& general,
                                                                        acad::AcadDocument& doc,
                                                                        acad::AcadEntity& entity,
                                                                        const Variant& lines, const Variant& table,
                                                                        const std::string& network, double correction) {
    return InsertLabel(viewStyle, general, doc, entity, {lines, table, network, correction});
}

}  // namespace fluvanet
