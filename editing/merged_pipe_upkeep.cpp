/*
 * Finishes a merge of pipes into one polyline: it finds the chain's two free ends, gathers and
 * locks every layer a step will touch before that step writes anything, then writes the merged
 * pipe's record, relists its end nodes, repoints crossings and profiles, adjusts library usage and
 * deletes the old pipes. The free end of each end pipe is the node its chain neighbour does not
 * share, so callers pass pipes in chain order. AssignMergedXdata must run before the profile
 * update, which reads the merged record, and before DeleteOldMergedPipes, which takes the end
 * labels it returns. The library update reads the first old pipe, so it must come before the
 * deletion.
 */
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "annotation/label_blocks.h"
#include "annotation/view_style.h"
#include "core/element_records.h"
#include "core/general.h"
#include "core/layer_state.h"
#include "core/library.h"
#include "core/reference_lists.h"
#include "crossing/crossing.h"
#include "crossing/crossing_records.h"
#include "crossing/low_high_records.h"
#include "editing/editing.h"
#include "editing/pipe_follow_ups.h"
#include "editing/pipe_node_records.h"
#include "editing/sequence_layers.h"
#include "platform/safe_array.h"
#include "platform/vb_convert.h"
#include "profile/profile.h"
#include "profile/profile_records.h"

namespace fluvanet {

using com::ErrorCode;
using com::Raise;
using com::SafeArray;
using com::Variant;

namespace {

// Name of the selection set that AssignMergedXdata fills with the two end nodes for the low/high
// step that follows.
constexpr std::string_view kLowHighSet = "SetNodesForLowHigh";

// Turns a reference back into a shared pointer through shared_from_this, so the object must
// already be owned by a shared_ptr.
std::shared_ptr<acad::AcadObject> SharedOf(acad::AcadObject& object) {
    return std::static_pointer_cast<acad::AcadObject>(object.shared_from_this());
}

// The end of a pipe that no neighbour in the chain shares: its node references and the
// invert there.
struct FreeEnd {
    std::string label, id;  // single references, as stored
    // The pipe's start or end invert, whichever end is free.
    double invert;
};

// The start node unless the pipe's end node is one of the neighbour's.
FreeEnd FreeEndOf(const ElementRecord& pipe, const ElementRecord& neighbour) {
    // Only the end label is tested. For pipe N1→N2 beside neighbour N2→N3, the end N2 is shared,
    // so the free end is N1 with the start invert. When the end is not shared, the end is returned
    // without looking at the start.
    const std::string end = pipe.Text(pipe_entry::kEndNodeLabel);
    if (end == neighbour.Text(pipe_entry::kStartNodeLabel) || end == neighbour.Text(pipe_entry::kEndNodeLabel))
        return {pipe.Text(pipe_entry::kStartNodeLabel), pipe.Text(pipe_entry::kStartNodeId),
                pipe.Number(pipe_entry::kStartInvert)};
    return {end, pipe.Text(pipe_entry::kEndNodeId), pipe.Number(pipe_entry::kEndInvert)};
}

// The merged pipe in a node's lists in place of the old pipe that reached the node, on the
// side given (start: [5], [7]; end: [6], [8]).
void ListMergedPipe(ElementRecord& node, const std::string& oldPipeId, bool atStart, const std::string& label,
                    const std::string& id) {
    // The old pipe may be listed on either side of the node, so it is removed from both before the
    // merged pipe goes onto the one side given.
    UnlistPipeFromNode(node, node_entry::kStartPipeLabels, node_entry::kStartPipeIds, oldPipeId);
    UnlistPipeFromNode(node, node_entry::kEndPipeLabels, node_entry::kEndPipeIds, oldPipeId);
    const int32_t labels = atStart ? node_entry::kStartPipeLabels : node_entry::kEndPipeLabels;
    const int32_t ids = atStart ? node_entry::kStartPipeIds : node_entry::kEndPipeIds;
    // Labels and IDs are appended in step, which keeps the two lists parallel.
    node.Set(labels, Variant(refs::AppendReference(node.Text(labels), label)));
    node.Set(ids, Variant(refs::AppendReference(node.Text(ids), id)));
}

// The old pipes of the set, in set order, as the items their references are made of.
std::vector<std::string> OldPipeItems(acad::AcadSelectionSet& set) {
    const int16_t count = vb::Count16(static_cast<std::size_t>(set.Count()));
    std::vector<std::string> items;
    // Items in the form the profile lists and crossing fields hold, so the later steps can compare
    // them directly.
    for (int16_t i = 0; i < count; ++i) items.push_back(refs::ReferenceItem(IdText(*set.Item(i))));
    return items;
}

bool Contains(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// What a merge deletes, found and checked before the first deletion; each object once.
class Doomed {
public:
    // Holds the document by reference, so the document must outlive the Doomed object.
    explicit Doomed(acad::AcadDocument& doc) : doc_(doc) {}

    // The object an ID reference names, when it still exists; it must be of one of `types`.
    // Nothing when the reference names no object: it is already gone.
    std::shared_ptr<acad::AcadEntity> Live(const std::string& reference, std::initializer_list<std::string_view> types,
                                           std::string_view expected) {
        // A reference that names no object yields null, which Add ignores. A live object of the
        // wrong type raises through RequireElementType, before any deletion.
        auto object = ObjectFromIdIfAlive(doc_, refs::ReferenceKey(reference));
        if (!object) return nullptr;
        RequireElementType(ElementRecord::Read(object), types, expected);
        return acad::Cast<acad::AcadEntity>(object);
    }
    void Add(const std::shared_ptr<acad::AcadEntity>& entity) {
        // Null entries and repeats are skipped; a repeat is judged by the pointer held, not by
        // object ID.
        if (entity && !Holds(entity)) entities_.push_back(entity);
    }
    bool Holds(const std::shared_ptr<acad::AcadEntity>& entity) const {
        return std::find(entities_.begin(), entities_.end(), entity) != entities_.end();
    }
    void DeleteAll() {
        // Deletes in the order added. If one Delete throws, the later entities stay.
        for (const auto& entity : entities_) entity->Delete();
    }

    const std::vector<std::shared_ptr<acad::AcadEntity>>& Entities() const { return entities_; }

private:
    acad::AcadDocument& doc_;
    std::vector<std::shared_ptr<acad::AcadEntity>> entities_;
};

// What the merge deletes last, each checked to be of its kind: the old pipes' label blocks
// and arrows, every node of theirs that is neither end of the merged pipe (an inner node,
// reached from both of its pipes) with its label block and low/high marker, then the old
// pipes themselves.
Doomed MergeDeletions(acad::AcadDocument& doc, const std::vector<ElementRecord>& old, const std::string& startLabel,
                      const std::string& endLabel) {
    Doomed doomed(doc);
    for (const ElementRecord& pipe : old) {
        // The ID is followed only when the pipe has a label entry for the block.
        if (!pipe.Text(pipe_entry::kLabelBlockLabel).empty())
            doomed.Add(doomed.Live(pipe.Text(pipe_entry::kLabelBlockId), {element_type::kAnnotation}, "a label block"));
        if (!pipe.Text(pipe_entry::kArrowLabel).empty())
            doomed.Add(doomed.Live(pipe.Text(pipe_entry::kArrowId), {element_type::kArrow}, "an arrow"));
        // Both ends of every old pipe are visited, so an inner node comes up once from each of its
        // two pipes.
        for (auto [labelEntry, idEntry] : {std::pair{pipe_entry::kStartNodeLabel, pipe_entry::kStartNodeId},
                                           std::pair{pipe_entry::kEndNodeLabel, pipe_entry::kEndNodeId}}) {
            const std::string label = pipe.Text(labelEntry);
            // The merged pipe's free ends stay. For chain N1-N2-N3 with ends N1 and N3, only N2 is
            // doomed.
            if (label == startLabel || label == endLabel) continue;
            auto node = doomed.Live(pipe.Text(idEntry), {element_type::kGravityNode, element_type::kPressureNode},
                                    "an inner node");
            // A node already gone, or one already taken from the pipe before, is passed over, so
            // its label block and marker are not looked up twice.
            if (!node || doomed.Holds(node)) continue;
            const ElementRecord record = ElementRecord::Read(node);
            RequireNodeRecord(record);
            if (!record.Text(node_entry::kLabelBlockId).empty())
                doomed.Add(doomed.Live(record.Text(node_entry::kLabelBlockId), {element_type::kAnnotation},
                                       "a label block"));
            if (!record.Text(node_entry::kLowHighId).empty())
                doomed.Add(doomed.Live(record.Text(node_entry::kLowHighId), {element_type::kLowHighPoint},
                                       "a low/high marker"));
            doomed.Add(node);
        }
    }
    // Pipes are added last, so DeleteAll removes them only after their annotations and inner
    // nodes.
    for (const ElementRecord& pipe : old) doomed.Add(acad::Cast<acad::AcadEntity>(pipe.Object()));
    return doomed;
}

// The record step besides the merged pipe itself: its label, its end nodes, and the change
// passed on from every pipe matched at them, the merged pipe with the old pipes' crossings
// and profiles among them.
void AddMergedRecordLayers(LayersToWrite& layers, acad::AcadDocument& doc, const labels::NewLabels& newLabels,
                           const std::vector<ElementRecord>& old, const std::vector<ElementRecord>& endNodes,
                           const std::vector<ElementRecord>& matched) {
    newLabels.AddLayers(layers);
    // The end nodes are rewritten when the merged pipe is listed in place of the old one.
    for (const ElementRecord& node : endNodes) layers.Object(node.Object());
    for (const std::vector<ElementRecord>* pipes : {&old, &matched})
        for (const ElementRecord& pipe : *pipes) AddPipeChangeLayers(layers, doc, pipe);
}

// The end nodes as read now, and the pipes they list.
struct EndNodes {
    // Start node, then end node. The pipes of both nodes are concatenated in that order, without
    // removing repeats.
    std::vector<ElementRecord> nodes, pipes;
};

EndNodes ReadEndNodes(acad::AcadDocument& doc, const FreeEnd& start, const FreeEnd& end) {
    EndNodes read;
    for (const FreeEnd* at : {&start, &end}) {
        // The stored reference is reduced to its key before the node is opened.
        read.nodes.push_back(OpenNodeRecord(doc, refs::ReferenceKey(at->id)));
        for (ElementRecord& pipe : PipesAtNode(doc, read.nodes.back())) read.pipes.push_back(std::move(pipe));
    }
    return read;
}

}  // namespace

// Gathers every layer the merge will write, draw on or delete from, before anything is drawn.
// Chain must be in line order: front and back are the end pipes, and chain[1] and chain[size-2]
// their neighbours.
LayersToWrite MergeLayers(General& general, acad::AcadDocument& doc, const std::vector<ElementRecord>& chain,
                          const std::string& mergedLayer, const labels::NewLabels& newLabels) {
    // FreeEndOf needs a neighbour, so a single pipe cannot be measured. With two pipes, each is
    // the other's neighbour.
    if (chain.size() < 2) Raise(ErrorCode::InvalidProcedureCall, "a merge joins two pipes or more");
    const ElementRecord& first = chain.front();
    // The network of the first pipe picks the low/high layers below.
    const std::string network = general.EntityNetworkFromCombined(first.Get(pipe_entry::kCombinedLabel));
    const FreeEnd start = FreeEndOf(first, chain[1]);
    const FreeEnd end = FreeEndOf(chain.back(), chain[chain.size() - 2]);
    // End nodes as they stand now, before the merge changes their lists.
    const EndNodes ends = ReadEndNodes(doc, start, end);

    LayersToWrite layers(doc);
    // The merged polyline is made on the active layer.
    layers.ActiveLayer().Layer(mergedLayer);
    AddMergedRecordLayers(layers, doc, newLabels, chain, ends.nodes, ends.pipes);
    AddLibraryLayers(layers, doc);
    // Crossing and profile IDs of all old pipes are concatenated as stored; repeats among them are
    // passed on unchanged.
    std::string crossings, profiles;
    for (const ElementRecord& pipe : chain) {
        crossings += pipe.Text(pipe_entry::kCrossingIds);
        profiles += pipe.Text(pipe_entry::kProfileIds);
    }
    AddCrossingUpdateLayers(layers, doc, crossings);
    AddProfileRewriteLayers(layers, doc, profiles);
    // Runs the same search DeleteOldMergedPipes runs later, here only to learn which layers the
    // deletions will touch.
    AddDeletedLayers(layers, MergeDeletions(doc, chain, start.label, end.label).Entities());
    // Only pressure pipes get low/high markers, judged by the first pipe's element type.
    if (first.ElementType() == element_type::kPressurePipe) AddLowHighLayers(layers, doc, network, ends.nodes);
    return layers;
}

void Editing::AssignMergedXdata(acad::AcadDocument& AcadActiveDocument, acad::AcadLWPolyline& MergedPipeEntity,
                                const std::vector<std::shared_ptr<acad::AcadEntity>>& ArFinalSequencePipes,
                                const std::string& CrossPointLabelsString, const std::string& CrossPointOIDsString,
                                std::shared_ptr<acad::AcadEntity>& FirstMergedPipeEntity,
                                std::shared_ptr<acad::AcadEntity>& LastMergedPipeEntity,
                                std::string& FinalStartNodeLabel, std::string& FinalEndNodeLabel,
                                std::string& MergedElementType, std::string& MergedElementNetwork,
                                std::shared_ptr<acad::AcadSelectionSet>& SetNodesForLowHigh) {
    // Two pipes or more are needed, since each end pipe's free end is found from its neighbour.
    const int16_t count = vb::Count16(ArFinalSequencePipes.size());
    if (count < 2) Raise(ErrorCode::InvalidProcedureCall, "a merge joins two pipes or more");
    const std::string mergedId = IdText(MergedPipeEntity);
    std::vector<ElementRecord> old;
    for (const auto& entity : ArFinalSequencePipes) {
        // Each entry must be present and distinct from the merged polyline, whose record is about
        // to be written from the first old pipe's values.
        if (!entity) Raise(ErrorCode::ObjectRequired, "the chain of old pipes holds Nothing");
        if (IdText(*entity) == mergedId)
            Raise(ErrorCode::InvalidProcedureCall, "the merged pipe " + mergedId + " is one of the old pipes");
        old.push_back(OpenPipeRecord(AcadActiveDocument, IdText(*entity)));
    }
    const ElementRecord& first = old.front();
    const ElementRecord& last = old.back();
    // ArFinalSequencePipes must be in chain order; set order would yield the wrong free ends.
    const FreeEnd start = FreeEndOf(first, old[1]);
    const FreeEnd end = FreeEndOf(last, old[old.size() - 2]);

    // A profile through several old pipes is listed once, where it first occurs.
    std::string profileLabels, profileIds;
    // Collects profile references with repeats dropped. For example, IDs a,b on one pipe and b,c
    // on the next give ";a;b;c", with each label kept alongside its ID.
    for (const ElementRecord& pipe : old) {
        const std::vector<std::string> ids = refs::LeadingItems(pipe.Text(pipe_entry::kProfileIds));
        const std::vector<std::string> labels = refs::LeadingItems(pipe.Text(pipe_entry::kProfileLabels));
        // Labels are taken by the ID's position, so a pipe with fewer labels than IDs cannot be
        // paired.
        if (labels.size() < ids.size())
            Raise(ErrorCode::SubscriptOutOfRange,
                  "pipe " + IdText(*pipe.Object()) + " names more profiles by identifier than by label");
        for (std::size_t k = 0; k < ids.size(); ++k) {
            // The test runs against the IDs gathered so far, so the first occurrence wins.
            if (general_->Check_ID_Exists(Variant(ids[k]), profileIds)) continue;
            profileIds += ";" + ids[k];
            profileLabels += ";" + labels[k];
        }
    }

    // Both end nodes, and every pipe they list, are what they should be before anything is
    // written; as read here they are what a failure after the first write puts back.
    const std::string startNodeId = refs::ReferenceKey(start.id), endNodeId = refs::ReferenceKey(end.id);
    // These copies double as the undo state for the catch block below.
    const EndNodes before = ReadEndNodes(AcadActiveDocument, start, end);
    const std::vector<ElementRecord>& endNodesBefore = before.nodes;
    const std::vector<ElementRecord>& matchedBefore = before.pipes;
    // The label is derived from the first old pipe, as in MergeLayers.
    const labels::NewLabels newLabels = MergedPipeLabel(*viewStyle_, *general_, AcadActiveDocument, first);
    LayersToWrite written(AcadActiveDocument);
    written.Object(SharedOf(MergedPipeEntity));
    AddMergedRecordLayers(written, AcadActiveDocument, newLabels, old, endNodesBefore, matchedBefore);
    // Locks are met here, before the first write, so a locked layer stops the merge with nothing
    // changed.
    written.Require();
    newLabels.DefineBlocks(*viewStyle_, AcadActiveDocument);

    // The merged record starts as a copy of the first old pipe's values and codes, so material,
    // size and network come from it. The fields below then replace the ends, crossings and
    // profiles.
    std::vector<Variant> values = first.Values();
    values[pipe_entry::kStartInvert] = Variant(start.invert);
    values[pipe_entry::kEndInvert] = Variant(end.invert);
    values[pipe_entry::kStartNodeLabel] = Variant(start.label);
    values[pipe_entry::kStartNodeId] = Variant(start.id);
    values[pipe_entry::kEndNodeLabel] = Variant(end.label);
    values[pipe_entry::kEndNodeId] = Variant(end.id);
    // Crossing strings come from the caller, concatenated over the old pipes in set order by
    // CreateMergedPipe.
    values[pipe_entry::kCrossingLabels] = Variant(CrossPointLabelsString);
    values[pipe_entry::kCrossingIds] = Variant(CrossPointOIDsString);
    values[pipe_entry::kProfileLabels] = Variant(profileLabels);
    values[pipe_entry::kProfileIds] = Variant(profileIds);
    ElementRecord merged = ElementRecord::Create(SharedOf(MergedPipeEntity), first.Codes(), values);
    // A failure after the first write takes the merged pipe's record, label and arrow out
    // again and puts the end nodes and the pipes matched at them back as they were.
    try {
        // First write. Any exception from here to the end of the try block runs the undo list.
        merged.Write();
        viewStyle_->InsertAnnotationsForNewEntity(AcadActiveDocument, MergedPipeEntity,
                                                  general_->GetCorrectionAngleForCS(AcadActiveDocument));

        // These are the first and last old pipes, not the merged one. UpdateLibrariesAfterMerging
        // reads the first while it still exists.
        FirstMergedPipeEntity = acad::Cast<acad::AcadEntity>(first.Object());
        LastMergedPipeEntity = acad::Cast<acad::AcadEntity>(last.Object());
        FinalStartNodeLabel = start.label;
        FinalEndNodeLabel = end.label;
        MergedElementType = merged.Text(pipe_entry::kElementType);
        MergedElementNetwork = general_->EntityNetworkFromCombined(merged.Get(pipe_entry::kCombinedLabel));
        const std::string mergedLabel = general_->EntityLabelFromCombined(merged.Get(pipe_entry::kCombinedLabel));

        // The merged pipe starts where the first old pipe met its start node and ends where
        // the last met its end node.
        struct EndNode {
            // References to locals that outlive the loop below.
            const std::string& id;
            const ElementRecord& oldPipe;
            bool atStart;
        };
        std::vector<std::shared_ptr<acad::AcadEntity>> endNodes;
        for (const EndNode& at : {EndNode{startNodeId, first, true}, EndNode{endNodeId, last, false}}) {
            ElementRecord node = OpenNodeRecord(AcadActiveDocument, at.id);
            // The old end pipe's ID identifies the entry to replace at each node.
            ListMergedPipe(node, IdText(*at.oldPipe.Object()), at.atStart, mergedLabel, mergedId);
            node.Write();
            auto entity = acad::Cast<acad::AcadEntity>(node.Object());
            // Lets the other pipes at the node follow its current lists, sump level and matching
            // code.
            UpdateConnectedPipesAtNode(AcadActiveDocument, *entity,
                                       general_->EntityLabelFromCombined(node.Get(node_entry::kCombinedLabel)),
                                       node.Text(node_entry::kStartPipeIds), node.Text(node_entry::kEndPipeIds),
                                       node.Number(node_entry::kSumpLevel),
                                       vb::CInt(node.Number(node_entry::kMatchingCode)));
            endNodes.push_back(std::move(entity));
        }

        SetNodesForLowHigh = general_->InitializeSelectionSet(AcadActiveDocument, std::string(kLowHighSet));
        // Holds exactly the two end nodes, start first.
        SetNodesForLowHigh->AddItems(endNodes);
    } catch (...) {
        // Steps run as handed to UndoAndRethrow: matched pipes in reverse read order, then end
        // nodes in reverse, then the merged element, then the pass-on step last.
        std::vector<std::function<void()>> undo;
        std::vector<std::string> rematched;
        for (auto pipe = matchedBefore.rbegin(); pipe != matchedBefore.rend(); ++pipe)
            undo.emplace_back([&rematched, before = *pipe] {
                // Only pipes whose entries actually changed back are noted. The last step reads
                // this list, so it must run after these.
                if (PutBackMatchedEntries(before)) rematched.push_back(IdText(*before.Object()));
            });
        for (auto node = endNodesBefore.rbegin(); node != endNodesBefore.rend(); ++node)
            undo.emplace_back([before = *node] { PutBackRecord(before); });
        undo.emplace_back([&] { TakeBackNewElement(*general_, AcadActiveDocument, SharedOf(MergedPipeEntity)); });
        // Labels, crossings and profiles of the pipes matched follow their levels back.
        undo.emplace_back([&] {
            for (const std::string& id : rematched)
                PassOnPipeChange(*viewStyle_, *crossing_, *profile_, AcadActiveDocument, id);
        });
        UndoAndRethrow(undo);
    }
}

void Editing::UpdateLibrariesAfterMerging(acad::AcadDocument& AcadActiveDocument,
                                          acad::AcadEntity& FirstMergedPipeEntity, const int16_t& CountPipes) {
    // Reads the first old pipe, whose material and size every merged pipe shares, so it must run
    // before DeleteOldMergedPipes.
    const ElementRecord pipe = OpenPipeRecord(AcadActiveDocument, IdText(FirstMergedPipeEntity));
    // One pipe stays of the CountPipes that were there.
    const std::string change = vb::CStr(int32_t{1} - CountPipes);
    LayersToWrite libraries(AcadActiveDocument);
    AddLibraryLayers(libraries, AcadActiveDocument);
    // Library layers are locked before any usage is written.
    libraries.Require();

    SafeArray materials = library_->GetMaterialsArray(AcadActiveDocument);
    library_->UpdateMaterialUsage(AcadActiveDocument, materials,
                                  LibraryChangeTable({{pipe.Text(pipe_entry::kMaterial), change}}));

    SafeArray circular = library_->GetSizesArray(AcadActiveDocument, "Circular");
    SafeArray box = library_->GetSizesArray(AcadActiveDocument, "Box");
    const std::string word = SectionShapeWord(pipe.Text(pipe_entry::kSectionShape));
    // Circular pipes are keyed by span alone; other shapes by span, then "x" and rise.
    std::string size = vb::CStr(pipe.Number(pipe_entry::kSpan));
    if (pipe.Text(pipe_entry::kSectionShape) != kCircularShape) size += "x" + vb::CStr(pipe.Number(pipe_entry::kRise));
    library_->UpdateSizeUsage(AcadActiveDocument, circular, box, LibraryChangeTable({{size, word, change}}));
}

void Editing::UpdateCrossingsAfterMerging(acad::AcadDocument& AcadActiveDocument,
                                          const std::string& CrossPointLabelsString,
                                          const std::string& CrossPointOIDsString,
                                          acad::AcadLWPolyline& MergedPipeEntity,
                                          acad::AcadSelectionSet& SetPipesToMerge) {
    // An empty label string skips the whole step, whatever the ID string holds.
    if (CrossPointLabelsString.empty()) return;
    const std::string merged = refs::Reference(IdText(MergedPipeEntity));
    const std::vector<std::string> oldItems = OldPipeItems(SetPipesToMerge);

    struct Repointed {
        std::shared_ptr<acad::AcadBlockReference> annotation;
        ElementRecord record;
    };
    std::vector<Repointed> annotations;
    // Every annotation is read, and changed in memory, before any is written.
    for (const std::string& id : refs::LeadingKeys(CrossPointOIDsString)) {
        auto object = ObjectFromId(AcadActiveDocument, id);
        ElementRecord record = ReadCrossingAnnotation(object);
        // The first old pipe, in set order, that the annotation names.
        for (const std::string& item : oldItems) {
            // Stored pipe fields carry a leading ";" that the items lack.
            const std::string old = ";" + item;
            // At most one field per annotation is repointed: the first match, with Pipe1 tested
            // before Pipe2 for each old pipe. An annotation with no match is still written and
            // updated unchanged.
            if (record.Text(crossing_entry::kPipe1Id) == old) {
                record.Set(crossing_entry::kPipe1Id, Variant(merged));
                break;
            }
            if (record.Text(crossing_entry::kPipe2Id) == old) {
                record.Set(crossing_entry::kPipe2Id, Variant(merged));
                break;
            }
        }
        annotations.push_back({acad::Cast<acad::AcadBlockReference>(object), std::move(record)});
    }
    LayersToWrite written(AcadActiveDocument);
    written.Object(SharedOf(MergedPipeEntity));
    AddCrossingUpdateLayers(written, AcadActiveDocument, CrossPointOIDsString);
    // Locks are met before the first annotation is written.
    written.Require();
    for (Repointed& a : annotations) {
        a.record.Write();
        // The crossing's data is recalculated against the merged pipe now named in its record.
        crossing_->UpdateCrossingData(AcadActiveDocument, *a.annotation);
    }
}

void Editing::UpdateProfilesAfterMerging(acad::AcadDocument& AcadActiveDocument,
                                         acad::AcadLWPolyline& MergedPipeEntity,
                                         acad::AcadSelectionSet& SetPipesToMerge) {
    // Reads the merged record, so AssignMergedXdata must have written it first.
    const ElementRecord merged = OpenPipeRecord(AcadActiveDocument, IdText(MergedPipeEntity));
    if (merged.Text(pipe_entry::kProfileIds).empty()) return;
    const std::string mergedLabel = general_->EntityLabelFromCombined(merged.Get(pipe_entry::kCombinedLabel));
    const std::string mergedId = IdText(MergedPipeEntity);
    const std::vector<std::string> oldItems = OldPipeItems(SetPipesToMerge);

    // Every profile is read and its lists rebuilt before the first is written.
    std::vector<ProfileBlockRecord> profiles;
    for (const std::string& id : refs::LeadingKeys(merged.Text(pipe_entry::kProfileIds))) {
        ProfileBlockRecord profile = OpenProfileBlock(AcadActiveDocument, id);
        ElementRecord& record = profile.record;
        const std::vector<std::string> labels = refs::LeadingItems(record.Text(profile_entry::kPipeLabels));
        const std::vector<std::string> ids = refs::LeadingItems(record.Text(profile_entry::kPipeIds));
        const std::vector<std::string> directions = refs::LeadingItems(record.Text(profile_entry::kPipeDirections));
        // Labels and directions are taken by the ID's position, so shorter lists cannot be paired.
        if (labels.size() < ids.size() || directions.size() < ids.size())
            Raise(ErrorCode::SubscriptOutOfRange, "profile " + id + " lists fewer labels or directions than pipes");
        std::vector<std::string> keptLabels, keptIds, keptDirections;
        bool placed = false;
        // The first old pipe in the profile takes the merged pipe's place, and later old pipes
        // drop out. IDs a,X,Y,b with X and Y old become a,M,b.
        for (std::size_t k = 0; k < ids.size(); ++k) {
            if (!Contains(oldItems, ids[k])) {
                keptLabels.push_back(labels[k]);
                keptIds.push_back(ids[k]);
                keptDirections.push_back(directions[k]);
            } else if (!placed) {
                keptLabels.push_back(refs::ReferenceItem(mergedLabel));
                keptIds.push_back(refs::ReferenceItem(mergedId));
                // The direction is derived from the first old pipe met and its listed direction.
                keptDirections.push_back(profile_->GetMergedPipeDirectionInProfile(
                    AcadActiveDocument, MergedPipeEntity, refs::ItemKey(ids[k]), directions[k]));
                placed = true;
            }
        }
        record.Set(profile_entry::kPipeLabels, Variant(refs::LeadingList(keptLabels)));
        record.Set(profile_entry::kPipeIds, Variant(refs::LeadingList(keptIds)));
        record.Set(profile_entry::kPipeDirections, Variant(refs::LeadingList(keptDirections)));
        profiles.push_back(std::move(profile));
    }
    LayersToWrite written(AcadActiveDocument);
    AddProfileRewriteLayers(written, AcadActiveDocument, merged.Text(pipe_entry::kProfileIds));
    // Every profile layer is locked before the first profile is written.
    written.Require();
    for (ProfileBlockRecord& profile : profiles) {
        profile.record.Write();
        // The profile is only flagged here; its drawing is not rebuilt in this step.
        profile_->FlagProfileForUpdate(AcadActiveDocument, IdText(*profile.block));
    }
}

void Editing::DeleteOldMergedPipes(acad::AcadDocument& AcadActiveDocument, acad::AcadSelectionSet& SetPipesToMerge,
                                   const std::string& FinalStartNodeLabel, const std::string& FinalEndNodeLabel) {
    // Old pipes in set order: the deletion search needs no chain order.
    const int16_t count = vb::Count16(static_cast<std::size_t>(SetPipesToMerge.Count()));
    std::vector<ElementRecord> old;
    for (int16_t i = 0; i < count; ++i)
        old.push_back(OpenPipeRecord(AcadActiveDocument, IdText(*SetPipesToMerge.Item(i))));
    // The search is repeated now, and its layers locked, before any entity is deleted.
    Doomed doomed = MergeDeletions(AcadActiveDocument, old, FinalStartNodeLabel, FinalEndNodeLabel);
    LayersToWrite deleted(AcadActiveDocument);
    AddDeletedLayers(deleted, doomed.Entities());
    // A locked layer stops the step before the first deletion.
    deleted.Require();

    // The library's own deletions reach no erase handler: those would follow records that
    // already name the merged pipe.
    EventsOffGuard events(*general_, AcadActiveDocument);
    // Annotations and inner nodes go before the pipes that name them, in the order MergeDeletions
    // added them.
    doomed.DeleteAll();
    SetPipesToMerge.Erase();
    events.Restore();
}

}  // namespace fluvanet
