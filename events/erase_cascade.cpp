/*
 * Carries an erase through the pipe network: a crossing annotation, pipe or node being erased is
 * detached from the elements that name it back, and the objects that go with it (label blocks,
 * arrows, leader lines, crossing annotations, profiles, low/high markers) are appended to the
 * to-be-erased list the host shares among all handlers of one erase. Pipe and node erasures first
 * gather each pipe into a PipeErasure (ReadPipeErasure), resolve it against the erased list in one
 * query (MarkErased) and prepare the surviving nodes' label refresh. Only then does
 * DetachAndQueuePipe write, and the refresh is written last. Label block and arrow erasures only
 * clear their owner's two fields.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/label_context.h"
#include "annotation/view_style.h"
#include "core/element_records.h"
#include "core/general.h"
#include "core/library.h"
#include "core/reference_lists.h"
#include "core/types.h"
#include "crossing/crossing_records.h"
#include "editing/pipe_node_records.h"
#include "events/events.h"
#include "platform/safe_array.h"
#include "profile/profile.h"
#include "profile/profile_records.h"

namespace fluvanet {

using com::ErrorCode;
using com::Raise;
using com::SafeArray;
using com::Variant;

namespace {

// Entry 4 of a label block's, arrow's or low/high marker's record: the ID reference to its
// owner.
constexpr int32_t kOwnerIdEntry = 4;

// The growing list is consulted only for a non-empty id, so an empty reference never counts as
// listed.
bool Listed(General& general, const std::string& id, const std::string& list) {
    return !id.empty() && ListedInGrowingList(general, id, list);
}

void Append(std::string& list, const std::string& id) { refs::TrailingAppendInPlace(list, id); }

// The key of a single reference to a dependant of `owner` that is still there, checked to
// be of `type`; "" for an empty reference, an object that is gone, or one that names
// another owner (the dependant of the element a copy was made from).
std::string DependantKey(acad::AcadDocument& doc, const std::string& reference, std::string_view type,
                         std::string_view expected, const std::string& owner) {
    std::string key = refs::ReferenceKey(reference);
    std::shared_ptr<acad::AcadObject> object = ObjectFromIdIfAlive(doc, key);
    if (!object) return "";
    const ElementRecord record = ElementRecord::Read(object);
    // A live object of another element type raises here, before any caller has written anything;
    // only a matching type reaches the owner check.
    RequireElementType(record, {type}, expected);
    return NamesBack(record, {kOwnerIdEntry}, owner) ? key : "";
}

}  // namespace

void Events::CrossingAnnoWillBeErased(acad::AcadDocument& AcadActiveDocument,
                                      acad::AcadBlockReference& CrossingAnnoEntity, std::string& ErasedEntitesObjectID,
                                      std::string& EntitiesToBeErasedObjectID) {
    const std::string id = IdText(CrossingAnnoEntity);
    // The record is read through ObjectFromId, not the IfAlive variant, because the entity being
    // erased is at hand and must open.
    if (Listed(*general_, id, EntitiesToBeErasedObjectID)) return;
    const ElementRecord annotation = ReadCrossingAnnotation(ObjectFromId(AcadActiveDocument, id));
    // The plain label, taken from the combined one, is what ForgetCrossing removes from each
    // written pipe's crossing lists together with the annotation's id.
    const std::string label = general_->EntityLabelFromCombined(annotation.Get(crossing_entry::kCombinedLabel));

    // A pipe erased already, or gone, is neither written nor asked for its profiles; one
    // still queued keeps its references and has its profiles flagged. A pipe that does not
    // list the annotation, and a leader that names another, belong to another annotation.
    CrossPoint flag;
    std::vector<std::string> written;
    // Each pipe entry is paired with the CrossPoint field it fills, so a skipped pipe leaves its
    // field empty and FlagProfilesOfCrossings gets only the pipes that passed.
    for (auto [entry, flagged] :
         {std::pair{crossing_entry::kPipe1Id, &flag.Pipe1OID}, std::pair{crossing_entry::kPipe2Id, &flag.Pipe2OID}}) {
        const std::string pipe = refs::ReferenceKey(annotation.Text(entry));
        if (Listed(*general_, pipe, ErasedEntitesObjectID) || !ObjectFromIdIfAlive(AcadActiveDocument, pipe)) continue;
        if (!NamesBack(OpenCrossingPipe(AcadActiveDocument, pipe), {pipe_entry::kCrossingIds}, id)) continue;
        *flagged = pipe;
        if (!Listed(*general_, pipe, EntitiesToBeErasedObjectID)) written.push_back(pipe);
    }
    std::shared_ptr<acad::AcadLine> leader = LiveLeaderLine(AcadActiveDocument, annotation);
    if (leader && !NamesBack(ElementRecord::Read(leader), {crossing_line_entry::kAnnotationId}, id)) leader = nullptr;

    // Every read and check above comes before this first write, so a raise there leaves all pipes
    // unchanged.
    for (const std::string& pipe : written) {
        ElementRecord record = OpenCrossingPipe(AcadActiveDocument, pipe);
        ForgetCrossing(record, label, id);
        record.Write();
    }
    // The leader is checked against both lists so it is queued at most once and never after its
    // own erasure.
    if (leader && !Listed(*general_, IdText(*leader), ErasedEntitesObjectID) &&
        !Listed(*general_, IdText(*leader), EntitiesToBeErasedObjectID))
        Append(EntitiesToBeErasedObjectID, IdText(*leader));
    profile_->FlagProfilesOfCrossings(AcadActiveDocument, {flag});
}

// What erasing one pipe needs to know before anything is written: the nodes that list it
// (only those take it for theirs) and its own label block and arrow, with whether each is
// erased already. A pipe that neither node lists (a copy made while no event reached the
// library) is no member of the network and never raised a usage count.
struct Events::PipeErasure {
    // One node end of the pipe; `side` is "Start" or "End" and is passed to DetachPipeFromNode,
    // and `detach` stays false until MarkErased sets it.
    struct End {
        std::string node, side;
        bool detach = false;
    };
    std::string id;
    // The pipe's record, opened once here and reused by DetachAndQueuePipe for crossings,
    // profiles, material and size.
    ElementRecord record;
    // Holds zero, one or two ends: only nodes that are alive and list the pipe in either of their
    // pipe lists.
    std::vector<End> ends;
    std::string labelBlock, arrow;  // "" when there is none, or it is erased already
};

Events::PipeErasure Events::ReadPipeErasure(acad::AcadDocument& doc, const std::string& pipeId) {
    PipeErasure pipe{pipeId, OpenPipeRecord(doc, pipeId), {}, {}, {}};
    for (auto [entry, side] :
         {std::pair{pipe_entry::kStartNodeId, "Start"}, std::pair{pipe_entry::kEndNodeId, "End"}}) {
        PipeErasure::End end{refs::ReferenceKey(pipe.record.Text(entry)), side};
        // A node that is gone, or that lists other pipes but not this one, yields no end, so
        // nothing detaches it and the usage counts stay untouched when both are dropped.
        if (!ObjectFromIdIfAlive(doc, end.node) ||
            !NamesBack(OpenNodeRecord(doc, end.node), {node_entry::kStartPipeIds, node_entry::kEndPipeIds}, pipeId))
            continue;
        pipe.ends.push_back(std::move(end));
    }
    // DependantKey returns "" for a label block or arrow that is gone or names another owner;
    // MarkErased later also clears one already erased.
    pipe.labelBlock = DependantKey(doc, pipe.record.Text(pipe_entry::kLabelBlockId), element_type::kAnnotation,
                                   "a label block", pipeId);
    pipe.arrow = DependantKey(doc, pipe.record.Text(pipe_entry::kArrowId), element_type::kArrow,
                              "a direction arrow", pipeId);
    return pipe;
}

// All the keys are sent in one ListedInGrowingList call. The second loop must visit them in
// exactly the order the first pushed them, since `erased` is read by a running index. Example: one
// pipe with nodes A and B, a label block L and no arrow gives asked = [A, B, L]. The ends take
// erased[0] and erased[1], L takes erased[2], and the empty arrow is skipped in both loops, so the
// index stays aligned.
void Events::MarkErased(std::vector<PipeErasure>& pipes, const std::string& erasedList) {
    // Nothing here writes the erased list: it is read once for all that is asked of it.
    std::vector<std::string> asked;
    for (const PipeErasure& pipe : pipes) {
        for (const PipeErasure::End& end : pipe.ends) asked.push_back(end.node);
        for (const std::string& key : {pipe.labelBlock, pipe.arrow})
            if (!key.empty()) asked.push_back(key);
    }
    const std::vector<bool> erased = ListedInGrowingList(*general_, asked, erasedList);
    std::size_t i = 0;
    for (PipeErasure& pipe : pipes) {
        // A node still queued is detached too: it may survive a refused erasure.
        for (PipeErasure::End& end : pipe.ends) end.detach = !erased[i++];
        for (std::string* key : {&pipe.labelBlock, &pipe.arrow})
            if (!key->empty() && erased[i++]) key->clear();
    }
}

std::optional<labels::PreparedRefresh> Events::PrepareNodeRefresh(acad::AcadDocument& doc,
                                                                  const std::vector<PipeErasure>& pipes,
                                                                  const std::string& erasing) {
    // Each node once, but the one being erased: its label goes with it.
    std::vector<std::string> nodes;
    // Only ends marked for detaching count, and a node shared by several pipes is taken once. For
    // example, two pipes from the erased node X both ending at Y give nodes = [Y].
    for (const PipeErasure& pipe : pipes)
        for (const PipeErasure::End& end : pipe.ends)
            if (end.detach && end.node != erasing && std::find(nodes.begin(), nodes.end(), end.node) == nodes.end())
                nodes.push_back(end.node);
    if (nodes.empty()) return std::nullopt;
    return labels::PreparedRefresh(*viewStyle_, *general_, doc, refs::TrailingList(nodes), false,
                                   labels::ReadContext(*viewStyle_, *general_, doc));
}

void Events::PipeWillBeErased(acad::AcadDocument& AcadActiveDocument, acad::AcadLWPolyline& PipeEntity,
                              std::string& ErasedEntitesObjectID, std::string& EntitiesToBeErasedObjectID,
                              std::string& NodesForLowHighCheckOID) {
    const std::string pipeId = IdText(PipeEntity);
    if (Listed(*general_, pipeId, EntitiesToBeErasedObjectID)) return;
    // A one-element vector lets the pipe share MarkErased and PrepareNodeRefresh with the node
    // handler, which passes many pipes.
    std::vector<PipeErasure> pipe{ReadPipeErasure(AcadActiveDocument, pipeId)};
    MarkErased(pipe, ErasedEntitesObjectID);
    // The labels of the nodes that stay are refreshed last, but all they need is read now:
    // without it the erasure is refused with nothing changed.
    const std::optional<labels::PreparedRefresh> refresh = PrepareNodeRefresh(AcadActiveDocument, pipe, pipeId);
    // `pipe.front()` is the single element built just above.
    DetachAndQueuePipe(AcadActiveDocument, pipe.front(), ErasedEntitesObjectID, EntitiesToBeErasedObjectID,
                       NodesForLowHighCheckOID);
    if (refresh) refresh->Write();
}

void Events::DetachAndQueuePipe(acad::AcadDocument& AcadActiveDocument, const PipeErasure& pipe,
                                std::string& ErasedEntitesObjectID, std::string& EntitiesToBeErasedObjectID,
                                std::string& NodesForLowHighCheckOID) {
    const std::string& pipeId = pipe.id;
    // What this call writes or queues itself is checked before its first write.
    std::vector<std::string> annotations;
    // Only crossing annotations that are alive and name this pipe as either of their two pipes are
    // kept; the rest belong to another pipe.
    for (const std::string& a : refs::LeadingKeys(pipe.record.Text(pipe_entry::kCrossingIds)))
        if (auto object = ObjectFromIdIfAlive(AcadActiveDocument, a))
            if (NamesBack(ReadCrossingAnnotation(object), {crossing_entry::kPipe1Id, crossing_entry::kPipe2Id}, pipeId))
                annotations.push_back(a);
    std::vector<std::string> profiles;
    for (const std::string& p : refs::LeadingKeys(pipe.record.Text(pipe_entry::kProfileIds)))
        if (ObjectFromIdIfAlive(AcadActiveDocument, p))
            if (NamesBack(OpenProfileBlock(AcadActiveDocument, p).record, {profile_entry::kPipeIds}, pipeId))
                profiles.push_back(p);
    // The size and the three library arrays are read before the first write, so a library that
    // cannot be read raises with nothing detached.
    const LibrarySize size = PipeLibrarySize(pipe.record);
    SafeArray materials = library_->GetMaterialsArray(AcadActiveDocument);
    SafeArray circular = library_->GetSizesArray(AcadActiveDocument, "Circular");
    SafeArray box = library_->GetSizesArray(AcadActiveDocument, "Box");

    for (const PipeErasure::End& end : pipe.ends)
        if (end.detach) general_->DetachPipeFromNode(AcadActiveDocument, end.node, pipeId, end.side);
    // Erased or not: classifying again skips what is gone.
    for (const PipeErasure::End& end : pipe.ends)
        if (!Listed(*general_, end.node, NodesForLowHighCheckOID)) Append(NodesForLowHighCheckOID, end.node);

    // No list check is needed here: MarkErased has already emptied any key that was erased, and
    // DependantKey has emptied any key naming another owner.
    for (const std::string& key : {pipe.labelBlock, pipe.arrow})
        if (!key.empty()) Append(EntitiesToBeErasedObjectID, key);

    // Each annotation is rechecked, because an earlier iteration's handler may have queued or
    // removed one.
    for (const std::string& a : annotations) {
        if (Listed(*general_, a, EntitiesToBeErasedObjectID)) continue;
        auto object = ObjectFromIdIfAlive(AcadActiveDocument, a);
        if (!object) continue;
        CrossingAnnoWillBeErased(AcadActiveDocument, *acad::Cast<acad::AcadBlockReference>(object),
                                 ErasedEntitesObjectID, EntitiesToBeErasedObjectID);
        // The annotation is queued only after its handler has run, since that handler returns at
        // once for an id already in the to-be-erased list.
        Append(EntitiesToBeErasedObjectID, a);
    }

    for (const std::string& p : profiles) {
        if (Listed(*general_, p, EntitiesToBeErasedObjectID) || Listed(*general_, p, ErasedEntitesObjectID)) continue;
        if (!ObjectFromIdIfAlive(AcadActiveDocument, p)) continue;
        // This cuts the profile's chain at this pipe, and it may erase the profile altogether.
        DeletePipeFromProfile(AcadActiveDocument, p, pipeId, ErasedEntitesObjectID, EntitiesToBeErasedObjectID);
    }

    // A pipe that neither node lists never raised a usage count, so it lowers none. Otherwise its
    // material and its size in its shape each drop by one ("-1").
    if (pipe.ends.empty()) return;
    library_->UpdateMaterialUsage(AcadActiveDocument, materials,
                                  LibraryChangeTable({{pipe.record.Text(pipe_entry::kMaterial), "-1"}}));
    library_->UpdateSizeUsage(AcadActiveDocument, circular, box,
                              LibraryChangeTable({{size.text, size.shape, "-1"}, {"", "", ""}}));
}

void Events::DeletePipeFromProfile(acad::AcadDocument& AcadActiveDocument, const std::string& ProfileOID,
                                   const std::string& PipeOID, std::string& ErasedEntitesObjectID,
                                   std::string& EntitiesToBeErasedObjectID) {
    ProfileBlockRecord profile = OpenProfileBlock(AcadActiveDocument, ProfileOID);
    ElementRecord& record = profile.record;
    const std::string name = general_->EntityLabelFromCombined(record.Get(profile_entry::kCombinedLabel));
    const std::vector<std::string> labels = refs::LeadingItems(record.Text(profile_entry::kPipeLabels));
    const std::vector<std::string> ids = refs::LeadingItems(record.Text(profile_entry::kPipeIds));
    const std::vector<std::string> directions = refs::LeadingItems(record.Text(profile_entry::kPipeDirections));
    // The three lists run in parallel by index; unequal lengths raise before anything is read
    // further or written.
    if (labels.size() != ids.size() || directions.size() != ids.size())
        Raise(ErrorCode::SubscriptOutOfRange, "profile " + ProfileOID + " lists " + std::to_string(labels.size()) +
                                                  " names, " + std::to_string(ids.size()) + " pipes and " +
                                                  std::to_string(directions.size()) + " directions");

    // The chain is cut at the pipe: the pipes before it stay, those after it leave.
    const std::string erased = refs::ReferenceItem(PipeOID);
    std::vector<std::string> keptLabels, keptIds, keptDirections, leaving;
    bool found = false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == erased) {
            found = true;
        } else if (found) {
            leaving.push_back(refs::ItemKey(ids[i]));
        } else {
            keptLabels.push_back(labels[i]);
            keptIds.push_back(ids[i]);
            keptDirections.push_back(directions[i]);
        }
    }
    // Each leaving pipe that is still present is opened once, with the result discarded, so that a
    // raise from opening it happens before any profile reference is removed.
    for (const std::string& pipe : leaving)
        if (!Listed(*general_, pipe, ErasedEntitesObjectID) && !Listed(*general_, pipe, EntitiesToBeErasedObjectID) &&
            ObjectFromIdIfAlive(AcadActiveDocument, pipe))
            OpenPipeRecord(AcadActiveDocument, pipe);

    for (const std::string& pipe : leaving)
        profile_->DeleteProfileReferenceFromPipe(AcadActiveDocument, name, ProfileOID, pipe, ErasedEntitesObjectID,
                                                 EntitiesToBeErasedObjectID);
    // ProfileWillBeErased must run before the profile is queued, since it leaves an already queued
    // profile to the handler that queued it.
    if (keptIds.empty()) {
        ProfileWillBeErased(AcadActiveDocument, *profile.block, ErasedEntitesObjectID, EntitiesToBeErasedObjectID);
        Append(EntitiesToBeErasedObjectID, ProfileOID);
        return;
    }
    // The surviving prefix replaces all three lists together, which keeps them the same length;
    // the profile is then flagged for update.
    record.Set(profile_entry::kPipeLabels, Variant(refs::LeadingList(keptLabels)));
    record.Set(profile_entry::kPipeIds, Variant(refs::LeadingList(keptIds)));
    record.Set(profile_entry::kPipeDirections, Variant(refs::LeadingList(keptDirections)));
    record.Write();
    profile_->FlagProfileForUpdate(AcadActiveDocument, ProfileOID);
}

void Events::NodeWillBeErased(acad::AcadDocument& AcadActiveDocument, acad::AcadBlockReference& NodeEntity,
                              std::string& ErasedEntitesObjectID, std::string& EntitiesToBeErasedObjectID,
                              std::string& NodesForLowHighCheckOID) {
    const std::string nodeId = IdText(NodeEntity);
    if (Listed(*general_, nodeId, EntitiesToBeErasedObjectID)) return;
    const ElementRecord node = OpenNodeRecord(AcadActiveDocument, nodeId);

    // Only the pipes that end at this node go with it, each once; those erased or queued
    // already are another handler's.
    std::vector<PipeErasure> pipes;
    for (int32_t entry : {node_entry::kStartPipeIds, node_entry::kEndPipeIds})
        for (const std::string& p : refs::LeadingKeys(node.Text(entry))) {
            // A pipe listed in both the start and end lists of this node is taken once.
            if (std::any_of(pipes.begin(), pipes.end(), [&](const PipeErasure& e) { return e.id == p; })) continue;
            if (!ObjectFromIdIfAlive(AcadActiveDocument, p)) continue;
            if (!NamesBack(OpenPipeRecord(AcadActiveDocument, p), {pipe_entry::kStartNodeId, pipe_entry::kEndNodeId},
                           nodeId))
                continue;
            if (Listed(*general_, p, ErasedEntitesObjectID) || Listed(*general_, p, EntitiesToBeErasedObjectID))
                continue;
            pipes.push_back(ReadPipeErasure(AcadActiveDocument, p));
        }
    MarkErased(pipes, ErasedEntitesObjectID);
    // Both dependants are resolved before the first write; a wrong type raises here with nothing
    // changed.
    const std::string labelBlock = DependantKey(AcadActiveDocument, node.Text(node_entry::kLabelBlockId),
                                                element_type::kAnnotation, "a label block", nodeId);
    const std::string marker = DependantKey(AcadActiveDocument, node.Text(node_entry::kLowHighId),
                                            element_type::kLowHighPoint, "a low/high marker", nodeId);
    // The erased node is excluded from the refresh, since its own label goes with it.
    const std::optional<labels::PreparedRefresh> refresh = PrepareNodeRefresh(AcadActiveDocument, pipes, nodeId);

    for (const PipeErasure& pipe : pipes) {
        DetachAndQueuePipe(AcadActiveDocument, pipe, ErasedEntitesObjectID, EntitiesToBeErasedObjectID,
                           NodesForLowHighCheckOID);
        // Each pipe is queued after its detach, so a later PipeWillBeErased for it returns at once
        // instead of counting it out twice.
        Append(EntitiesToBeErasedObjectID, pipe.id);
    }
    for (const std::string& key : {labelBlock, marker})
        if (!key.empty() && !Listed(*general_, key, ErasedEntitesObjectID)) Append(EntitiesToBeErasedObjectID, key);
    // The erased node itself goes to the low/high list as well; classifying again passes over what
    // is gone.
    if (!Listed(*general_, nodeId, NodesForLowHighCheckOID)) Append(NodesForLowHighCheckOID, nodeId);
    if (refresh) refresh->Write();
}

void Events::AnnotationWillBeErased(acad::AcadDocument& AcadActiveDocument, acad::AcadBlockReference& AnnotationEntity,
                                    std::string& ErasedEntitesObjectID) {
    const std::string id = IdText(AnnotationEntity);
    // The label's owner is read from its fourth entry whatever the owner's type; only pipe and
    // node owners are handled below.
    ElementRecord label = ElementRecord::Read(ObjectFromId(AcadActiveDocument, id));
    RequireElementType(label, {element_type::kAnnotation}, "a label block");
    const std::string owner = refs::ReferenceKey(label.Text(kOwnerIdEntry));
    // An owner already erased, or one that opens nothing, needs no write.
    if (Listed(*general_, owner, ErasedEntitesObjectID)) return;
    std::shared_ptr<acad::AcadObject> object = ObjectFromIdIfAlive(AcadActiveDocument, owner);
    if (!object) return;

    const std::string type = general_->GetElementType(*object);
    int32_t labelEntry, idEntry;
    ElementRecord record;
    if (element_type::IsPipe(type)) {
        record = OpenPipeRecord(AcadActiveDocument, owner);
        labelEntry = pipe_entry::kLabelBlockLabel;
        idEntry = pipe_entry::kLabelBlockId;
    } else if (element_type::IsNode(type)) {
        record = OpenNodeRecord(AcadActiveDocument, owner);
        labelEntry = node_entry::kLabelBlockLabel;
        idEntry = node_entry::kLabelBlockId;
    } else {
        // Any other owner type raises, so no record is written for it.
        Raise(ErrorCode::TypeMismatch, "the owner " + owner + " of label block " + id + " is a " + type);
    }
    // An orphan's owner has a label of its own by now.
    if (!NamesBack(record, {idEntry}, id)) return;
    // Both the label text and the reference are cleared together, so the owner never keeps a label
    // without its block.
    record.Set(labelEntry, Variant(""));
    record.Set(idEntry, Variant(""));
    record.Write();
}

void Events::ArrowWillBeErased(acad::AcadDocument& AcadActiveDocument, acad::AcadBlockReference& ArrowEntity,
                               std::string& ErasedEntitesObjectID) {
    const std::string id = IdText(ArrowEntity);
    ElementRecord arrow = ElementRecord::Read(ObjectFromId(AcadActiveDocument, id));
    RequireElementType(arrow, {element_type::kArrow}, "a direction arrow");
    const std::string owner = refs::ReferenceKey(arrow.Text(kOwnerIdEntry));
    // An arrow's owner is always opened as a pipe; the NamesBack check then skips a pipe that has
    // since taken another arrow.
    if (Listed(*general_, owner, ErasedEntitesObjectID) || !ObjectFromIdIfAlive(AcadActiveDocument, owner)) return;
    ElementRecord pipe = OpenPipeRecord(AcadActiveDocument, owner);
    if (!NamesBack(pipe, {pipe_entry::kArrowId}, id)) return;
    pipe.Set(pipe_entry::kArrowLabel, Variant(""));
    pipe.Set(pipe_entry::kArrowId, Variant(""));
    pipe.Write();
}

}  // namespace fluvanet
