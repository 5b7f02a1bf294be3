/*
 * Marks profiles out of date when the pipes they show change. FlagProfileForUpdate sets the
 * profile record's entry 15 to 1 and adds a rotated "NeedsUpdate" text to the profile's block
 * definition; if the stamp cannot be made, it writes the old record back. The AddLayersToFlag
 * overloads collect the layers such a flag would write, so callers can require them before
 * changing anything. FlagProfilesOfCrossings opens every pipe and profile its crossings name
 * before it flags any of them. The remaining methods keep pipe directions and profile references
 * in step when a pipe is reversed, merged or dropped.
 */
#include <cmath>
#include <string>
#include <vector>

#include "core/general.h"
#include "core/layer_state.h"
#include "core/reference_lists.h"
#include "editing/pipe_node_records.h"
#include "platform/vb_convert.h"
#include "platform/vb_text.h"
#include "profile/profile.h"
#include "profile/profile_drawing.h"
#include "profile/profile_records.h"

namespace fluvanet {

using com::ErrorCode;
using com::Raise;
using com::Variant;

namespace {

constexpr std::string_view kStampLayer = "Profile - Stamp";
constexpr std::string_view kStampText = "NeedsUpdate";
constexpr std::string_view kStampColor = "1";
// Pi over 9 radians, so the stamp is tilted by 20 degrees.
constexpr double kStampRotation = 3.141592654 / 9;
constexpr int32_t kMiddleCentre = 10;

// A profile is flagged and stamped once.
bool Stamped(const ElementRecord& profile) { return profile.Number(profile_entry::kNeedsUpdate) == 1; }

// "1" for "0", and "0" for any other direction.
std::string OppositeDirection(std::string_view direction) { return direction == "0" ? "1" : "0"; }

// A crossing names its pipes by plain identifier or by whole ID reference.
std::string CrossingPipeKey(const std::string& id) {
    // An id that starts with the prefix refs::Reference puts around an identifier is cut down to
    // its key; any other id is used as it stands.
    return vb::Left(id, 10) == refs::Reference("") ? refs::ReferenceKey(id) : id;
}

struct PlanPoint {
    double x, y;
};

// Coordinates are flat x,y pairs, so the first vertex is values 0 and 1 and the last is the final
// two; a list shorter than two values makes at() throw std::out_of_range.
PlanPoint FirstVertex(const std::vector<double>& v) { return {v.at(0), v.at(1)}; }
PlanPoint LastVertex(const std::vector<double>& v) { return {v.at(v.size() - 2), v.at(v.size() - 1)}; }

double Distance(PlanPoint a, PlanPoint b) {
    double dx = b.x - a.x;
    double dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// Registers the block's own layer, which the flag's record write touches, and the active layer,
// where the stamp text is first created before it moves to the stamp layer.
void AddLayersToFlag(LayersToWrite& layers, const ProfileBlockRecord& profile) {
    if (Stamped(profile.record)) return;
    layers.Entity(*profile.block).ActiveLayer();
}

void AddLayersToFlag(LayersToWrite& layers, acad::AcadDocument& doc, const std::string& profileId) {
    // A profile whose object is gone adds nothing, but a live object that is no profile block
    // raises from OpenProfileBlock.
    if (ObjectFromIdIfAlive(doc, profileId)) AddLayersToFlag(layers, OpenProfileBlock(doc, profileId));
}

void AddLayersToFlagProfilesOf(LayersToWrite& layers, acad::AcadDocument& doc, const ElementRecord& pipe) {
    // A record short of the list names none.
    if (pipe.Count() <= pipe_entry::kProfileIds) return;
    for (const std::string& id : refs::LeadingKeys(pipe.Text(pipe_entry::kProfileIds)))
        AddLayersToFlag(layers, doc, id);
}

void Profile::FlagProfileForUpdate(acad::AcadDocument& AcadActiveDocument, const std::string& ProfileOID) {
    ProfileBlockRecord profile = OpenProfileBlock(AcadActiveDocument, ProfileOID);
    ElementRecord& record = profile.record;
    // The early return makes repeated calls for the same profile do nothing, and it comes before
    // any layer check.
    if (Stamped(record)) return;
    // Met before the probe, which a locked active layer would keep in the drawing.
    LayersToWrite layers(AcadActiveDocument);
    AddLayersToFlag(layers, profile);
    layers.Require();
    std::string blockName = profile.block->Name();

    // Measured on a reference of its own at the origin, whatever the profile's placement.
    acad::Point3 low{}, high{};
    // Inserted at the origin with scale 1 and rotation 0, so the bounding box gives the block's
    // extents in its own coordinates, which are also the coordinates the stamp text is added in.
    auto probe = AcadActiveDocument.ModelSpace()->InsertBlock({0, 0, 0}, blockName, 1, 1, 1, 0);
    TemporaryEntityGuard deleted(probe);
    probe->GetBoundingBox(low, high);
    deleted.Restore();
    // For a box from (-10,0) to (90,40), width is 100 and height 40, so the stamp is centred at
    // (50, 13.33) with a text height of 10.
    double width = std::abs(high[0] - low[0]);
    double height = std::abs(high[1] - low[1]);

    ElementRecord unflagged = record;
    // The flag is written before the stamp exists, so the catch below must write the untouched
    // copy back if any stamp step fails.
    record.Set(profile_entry::kNeedsUpdate, Variant(int16_t{1}));
    record.Write();
    std::shared_ptr<acad::AcadText> stamp;
    try {
        AcadActiveDocument.Layers()->Add(std::string(kStampLayer));
        general_->SetLayerColor(AcadActiveDocument, std::string(kStampLayer), std::string(kStampColor));
        acad::Point3 at{width / 2, height / 3, 0};
        // Added to the block definition, not to a reference, so every reference of the profile's
        // block shows the stamp.
        stamp = AcadActiveDocument.Blocks()->Item(Variant(blockName))->AddText(std::string(kStampText), at, height / 4);
        stamp->SetAlignment(kMiddleCentre);
        stamp->SetTextAlignmentPoint(at);
        stamp->SetRotation(kStampRotation);
        stamp->SetLayer(std::string(kStampLayer));
    } catch (...) {
        // A flag without its stamp would keep the profile from ever being stamped.
        try {
            // Errors raised during cleanup are swallowed so that the rethrow passes on the
            // original failure.
            if (stamp) stamp->Delete();
            unflagged.Write();
        } catch (const com::Error&) {
        }
        throw;
    }
}

void Profile::FlagProfilesRelatedToCrossingPoints(acad::AcadDocument& AcadActiveDocument,
                                                  const std::vector<CrossPoint>& ArCrossPoints) {
    vb::Count16(ArCrossPoints.size());  // the host's list
    FlagProfilesOfCrossings(AcadActiveDocument, ArCrossPoints);
}

void Profile::FlagProfilesOfCrossings(acad::AcadDocument& AcadActiveDocument,
                                      const std::vector<CrossPoint>& ArCrossPoints) {
    // Every pipe and every profile is opened and checked before the first flag.
    std::vector<std::string> profiles;
    for (const CrossPoint& crossing : ArCrossPoints) {
        for (const std::string* id : {&crossing.Pipe1OID, &crossing.Pipe2OID}) {
            // Both pipes of each crossing are checked; a crossing may list the same pipe twice,
            // and its profiles are then collected twice.
            std::string key = CrossingPipeKey(*id);
            if (key.empty()) continue;  // the empty record of a list without crossings
            ElementRecord pipe = OpenPipeRecord(AcadActiveDocument, key);
            for (std::string& profile : refs::LeadingKeys(pipe.Text(pipe_entry::kProfileIds)))
                profiles.push_back(std::move(profile));
        }
    }
    // Opening each profile here raises for any id that is no profile block before a single record
    // has been changed.
    for (const std::string& profile : profiles) OpenProfileBlock(AcadActiveDocument, profile);
    // A profile through both pipes finds itself flagged the second time.
    for (const std::string& profile : profiles) FlagProfileForUpdate(AcadActiveDocument, profile);
}

void Profile::ReversePipeDirectionInProfile(acad::AcadDocument& AcadActiveDocument, const std::string& PipeOID,
                                            const std::string& ProfileOID) {
    ElementRecord record = OpenProfileBlock(AcadActiveDocument, ProfileOID).record;
    std::vector<std::string> ids = refs::LeadingItems(record.Text(profile_entry::kPipeIds));
    std::vector<std::string> directions = refs::LeadingItems(record.Text(profile_entry::kPipeDirections));
    // Items are matched by position, so a different count of pipes and directions cannot be paired
    // and the call raises.
    if (ids.size() != directions.size())
        Raise(ErrorCode::SubscriptOutOfRange, "profile " + ProfileOID + " lists " + std::to_string(ids.size()) +
                                                  " pipes and " + std::to_string(directions.size()) + " directions");
    // The pipe id is put in list-item form to compare with the stored items; every matching item
    // is flipped, and a pipe that is not listed leaves the directions as they were, though the
    // record is still written.
    std::string reversed = refs::ReferenceItem(PipeOID);
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == reversed) directions[i] = OppositeDirection(directions[i]);
    record.Set(profile_entry::kPipeDirections, Variant(refs::LeadingList(directions)));
    record.Write();
}

std::string Profile::GetMergedPipeDirectionInProfile(acad::AcadDocument& AcadActiveDocument,
                                                     acad::AcadLWPolyline& NewPipe, const std::string& OldPipeOID,
                                                     const std::string& OldPipeDirection) {
    std::vector<double> old = acad::Cast<acad::AcadLWPolyline>(ObjectFromId(AcadActiveDocument, OldPipeOID))->Coordinates();
    std::vector<double> merged = NewPipe.Coordinates();
    PlanPoint os = FirstVertex(old), oe = LastVertex(old);
    PlanPoint ns = FirstVertex(merged), ne = LastVertex(merged);
    // Example: the old pipe runs (0,0) to (10,0) and the merged one (10,0) to (0,5). Then d1=10,
    // d2≈11.18, d3=0 and d4=5, so d3 wins, the merged pipe starts where the old one ended, and the
    // opposite direction is returned.
    double d1 = Distance(ns, os), d2 = Distance(ne, oe), d3 = Distance(ns, oe), d4 = Distance(ne, os);
    // Only a strictly shorter distance replaces: a tie goes to the earlier one.
    double m = d1;
    for (double d : {d2, d3, d4})
        if (d < m) m = d;
    if (m == d1 || m == d2) return OldPipeDirection;
    return OppositeDirection(OldPipeDirection);
}

void Profile::DeleteProfileReferenceFromPipe(acad::AcadDocument& AcadActiveDocument, const std::string& ProfileName,
                                             const std::string& ProfileOID, const std::string& PipeOID,
                                             const std::string& ErasedEntitesObjectID,
                                             const std::string& EntitiesToBeErasedObjectID) {
    // A pipe on its way out keeps its references.
    if (ListedInGrowingList(*general_, PipeOID, ErasedEntitesObjectID) ||
        ListedInGrowingList(*general_, PipeOID, EntitiesToBeErasedObjectID))
        return;
    // Only a live pipe is opened; for a pipe that is already gone there is nothing to update.
    if (!ObjectFromIdIfAlive(AcadActiveDocument, PipeOID)) return;
    ElementRecord record = OpenPipeRecord(AcadActiveDocument, PipeOID);
    // Removes the matching name and id pair from the two parallel lists and writes both back, so
    // the lists stay aligned.
    const refs::ParallelLists kept = refs::WithoutElement(
        record.Text(pipe_entry::kProfileLabels), record.Text(pipe_entry::kProfileIds), ProfileName, ProfileOID);
    record.Set(pipe_entry::kProfileLabels, Variant(kept.labels));
    record.Set(pipe_entry::kProfileIds, Variant(kept.ids));
    record.Write();
}

}  // namespace fluvanet
