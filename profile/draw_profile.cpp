/*
 * Draws a network profile as a block in two stages. PrepareProfile reads the style settings and
 * checks the pipes, settings, insertion point, datum and block names, and only then collects the
 * parts' data, so a refusal comes before the drawing is touched. DrawPreparedProfile builds the
 * profile block, the optional plan annotation block and their records, and on any failure takes
 * both back and rethrows. DrawProfile runs the two stages with layers unlocked around the drawing.
 * CreateProfileBlock draws each part side by side into one block definition and inserts it in
 * model space.
 */
#include "profile/draw_profile.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/block_names.h"
#include "core/element_records.h"
#include "core/finite_reals.h"
#include "core/general.h"
#include "core/layer_state.h"
#include "core/reference_lists.h"
#include "events/events.h"
#include "platform/acad_symbols.h"
#include "platform/file_system.h"
#include "platform/safe_array.h"
#include "platform/vb_convert.h"
#include "profile/parts_data.h"
#include "profile/profile.h"
#include "profile/profile_drawing.h"
#include "profile/profile_records.h"

namespace fluvanet {

using com::CallType;
using com::ErrorCode;
using com::ObjectPtr;
using com::Raise;
using com::Variant;

namespace {

// Settings entries and items read here.
constexpr int32_t kProfileSettings = 7;
constexpr int32_t kExaggeration = 3;
// Entry and item pairs: level spacing is item 3 of the horizontal grid entry and station spacing
// item 2 of the vertical grid entry, as RequireSettings reads them through StyleSettingsItem.
constexpr int32_t kHorizontalGrid = 8;
constexpr int32_t kLevelSpacing = 3;
constexpr int32_t kVerticalGrid = 9;
constexpr int32_t kStationSpacing = 2;

// Parts stand side by side: the next starts this far right of the previous part's frame
// and band labels, whatever the text heights.
constexpr double kPartGap = 60;
// A plot area is its pipes' length and this many label heights.
constexpr double kFrameMarginHeights = 20;

// Most checks in this file raise InvalidProcedureCall through here, with a message naming what was
// wrong; a block name held by another profile raises DuplicateName instead.
void Refuse(const std::string& fault) { Raise(ErrorCode::InvalidProcedureCall, fault); }

// Counts from the array's own lower bound, whatever it is; a two-item array gives z = 0. A
// non-finite coordinate is refused, so a NaN never reaches the insertion.
acad::Point3 PointOf(const Variant& point) {
    const com::SafeArray& items = point.Array();
    const int32_t low = items.LBound();
    const double z = items.Size() > 2 ? vb::CDbl(items.Get(low + 2)) : 0;
    const acad::Point3 p{vb::CDbl(items.Get(low)), vb::CDbl(items.Get(low + 1)), z};
    RequireFinite("the insertion point", {p[0], p[1], p[2]});
    return p;
}

// Nothing when the terrain application does not answer: every surface look-up then takes
// the network's own levels.
ObjectPtr TerrainDocument(General& general, acad::AcadDocument& doc) {
    // Any COM error on the way, from the application, the interface object or its active document,
    // yields nullptr rather than a failure.
    try {
        auto app = doc.Application();
        if (!app) return nullptr;
        ObjectPtr civil = app->GetInterfaceObject(general.GetAeccAppString(*app));
        return vb::CallByName(civil, "ActiveDocument", CallType::Get).ObjectAs<com::Dispatch>();
    } catch (const com::Error&) {
        return nullptr;
    }
}

// The identifiers come from the second list and fix the count; the labels and directions must list
// as many items. For example, two identifiers with three labels are refused.
void RequirePipes(acad::AcadDocument& doc, const std::vector<std::string>& pipes) {
    if (pipes.size() != 3) Refuse("the profile pipes are three lists: labels, identifiers, directions");
    const std::vector<std::string> ids = refs::LeadingKeys(pipes[1]);
    if (ids.empty()) Refuse("the profile holds no pipe");
    if (refs::LeadingItems(pipes[0]).size() != ids.size() || refs::LeadingItems(pipes[2]).size() != ids.size())
        Refuse("the three lists of the profile pipes differ in length");
    // Each pipe must open as a pipe record now, so a bad identifier is named in the refusal, with
    // the platform's description, before anything is drawn.
    for (const std::string& id : ids) {
        try {
            OpenPipeRecord(doc, id);
        } catch (const com::Error& e) {
            Refuse("the profile pipe " + id + " does not open as a pipe: " + e.Description());
        }
    }
}

void RequirePositive(double value, const std::string& what) {
    // Written as a negated test so that a NaN, which fails every comparison, is refused too;
    // infinity is refused by isfinite.
    if (!(std::isfinite(value) && value > 0)) Refuse("the " + what + " must be a number above 0");
}

void RequireSettings(const Variant& settings) {
    RequirePositive(vb::Val(StyleSettingsItem(settings, kProfileSettings, kExaggeration)), "vertical exaggeration");
    RequirePositive(vb::Val(StyleSettingsItem(settings, kHorizontalGrid, kLevelSpacing)), "level spacing of the grid");
    RequirePositive(vb::Val(StyleSettingsItem(settings, kVerticalGrid, kStationSpacing)),
                    "station spacing of the grid");
    // The platform refuses a text of height 0.
    const ProfileTextSettings text = StyleTextSettings(settings);
    for (const auto& [height, what] : {std::pair{text.dataHeight, "data"}, std::pair{text.labelsHeight, "labels"},
                                       std::pair{text.titleHeight, "title"}}) {
        // A height that is not numeric gets its own message first, so the positive check below
        // only sees numbers.
        if (!vb::IsNumeric(Variant(height))) Refuse(std::string("the ") + what + " text height is not a number");
        RequirePositive(vb::CDbl(Variant(height)), std::string(what) + " text height");
    }
}

// The profile a profile block or plan annotation reference belongs to, by its record;
// nullopt for a reference that carries neither record.
std::optional<std::pair<std::string, std::string>> ProfileOfReference(General& general,
                                                                      const std::shared_ptr<acad::AcadEntity>& ref) {
    const ElementRecord record = ElementRecord::Read(ref);
    const std::string type = record.ElementType();
    // Any other element type, including a reference with no record type, gives nullopt, and the
    // caller lets such references pass.
    if (type != element_type::kProfile && type != element_type::kProfilePlanAnno) return std::nullopt;
    const Variant& combined = record.Get(profile_entry::kCombinedLabel);
    std::string name = general.EntityLabelFromCombined(combined);
    // A plan annotation's label carries the suffix; stripping it makes both references of one
    // profile report the same name.
    if (type == element_type::kProfilePlanAnno && name.ends_with(kPlanAnnoSuffix))
        name.resize(name.size() - kPlanAnnoSuffix.size());
    // Network first, then name, the same order RequireBlockName compares against the request.
    return std::pair{general.EntityNetworkFromCombined(combined), std::move(name)};
}

// The block found later by InitializeBlockDefinition, checked now so that a refusal comes
// before anything is drawn. Names joined from network and profile collide (network
// "Storm_A" with profile "1", "Storm" with "A_1"): refilling a definition that another
// profile's reference shows would redraw that profile with this one's parts.
void RequireBlockName(General& general, acad::AcadDocument& doc, const std::string& name,
                      const ProfileRequest& request) {
    try {
        // An invalid name is refused here rather than later, when the block would be made.
        acad::CheckSymbolName(name);
    } catch (const com::Error&) {
        Refuse("\"" + name + "\" is not a valid block name");
    }
    auto block = FindBlockDefinition(doc, name);
    // No definition yet means no reference can show another profile.
    if (!block) return;
    // The references a selection of the whole drawing finds, those of model space and paper
    // space in its order, from the block's own list: the check costs what the block has,
    // not what the drawing holds.
    const int32_t model = doc.ModelSpace()->ObjectID(), paper = doc.PaperSpace()->ObjectID();
    for (int32_t id : block->GetBlockReferenceIds()) {
        auto ref = acad::Cast<acad::AcadBlockReference>(doc.ObjectIdToObject(id));
        // References owned by anything other than model or paper space are skipped.
        if (const int32_t owner = ref->OwnerID(); owner != model && owner != paper) continue;
        if (ref->Name() != name) continue;
        const auto holder = ProfileOfReference(general, ref);
        // References without a profile record, and those of the very profile being drawn, pass, so
        // redrawing a profile may reuse its own block. The first reference of another profile
        // raises DuplicateName naming it.
        if (!holder || *holder == std::pair{request.network, request.name}) continue;
        Raise(ErrorCode::DuplicateName, "the block \"" + name + "\" belongs to the profile \"" + holder->second +
                                            "\" of network \"" + holder->first + "\"");
    }
}

// The new profile block and its plan annotation taken out again after a failure: the
// entries written for it forgotten by the style and the pipes, then both references
// deleted, with events off. Failures here give way to the original error.
void TakeBack(General& general, Events& events, acad::AcadDocument& doc,
              const std::shared_ptr<acad::AcadBlockReference>& profileBlock,
              const std::shared_ptr<acad::AcadBlockReference>& planBlock) {
    try {
        // Events stay off while the references are deleted; ProfileWillBeErased is called by hand
        // instead, and only for a block whose record still says profile.
        EventsOffGuard eventsOff(general, doc);
        if (profileBlock && !profileBlock->Erased()) {
            try {
                // The erased and queued outputs are not used here.
                std::string erased, queued;
                if (ElementRecord::Read(profileBlock).ElementType() == element_type::kProfile)
                    events.ProfileWillBeErased(doc, *profileBlock, erased, queued);
            } catch (const com::Error&) {
            }
        }
        // The plan annotation goes before the profile block. Each delete is tried on its own, so
        // one failure does not keep the other block in the drawing.
        for (const auto& block : {planBlock, profileBlock}) {
            try {
                if (block && !block->Erased()) block->Delete();
            } catch (const com::Error&) {
            }
        }
        // Restore runs only when every step above got through. The outer catch swallows every COM
        // error, so the caller can rethrow the failure that started the take-back.
        eventsOff.Restore();
    } catch (const com::Error&) {
    }
}

}  // namespace

PreparedProfile PrepareProfile(Profile& profile, General& general, acad::AcadDocument& doc,
                               const ProfileRequest& request) {
    // Lets the host process pending messages before the longer work begins.
    vb::DoEvents();
    const ObjectPtr terrain = TerrainDocument(general, doc);

    // The parts start empty and are filled only after every check has passed.
    PreparedProfile prepared{request, profile.GetProfileStyleSettings(doc, request.styleName), Variant()};
    // An empty settings variant means the style was not found.
    if (prepared.settings.IsEmpty()) Refuse("there is no profile style \"" + request.styleName + "\"");
    RequirePipes(doc, request.pipes);
    RequireSettings(prepared.settings);
    // Read here only to check it; CreateProfileBlock reads it again.
    PointOf(request.insPoint);
    // Written into the profile's record even when the datum is found from the sumps.
    RequireFinite("the custom datum", request.customDatum);
    // The plan annotation name is checked only when an annotation will be drawn;
    // CreatePlanAnnotationBlockForProfile makes none when both flags are off.
    RequireBlockName(general, doc, ProfileBlockName(request.network, request.name), request);
    if (request.showNameOnPlan || request.showStationsOnPlan)
        RequireBlockName(general, doc, PlanAnnoBlockName(request.network, request.name), request);

    // Collected last, once every check has passed, since it reads the pipes, the style and
    // possibly the terrain surface.
    prepared.parts = profile.GetProfilePartsDataArrays(doc, terrain, request.network, prepared.settings,
                                                       request.pipes, request.groundFromSurface, request.surfaceName);
    return prepared;
}

std::string DrawPreparedProfile(Profile& profile, General& general, Events& events, acad::AcadDocument& doc,
                                const PreparedProfile& prepared) {
    const ProfileRequest& r = prepared.request;
    std::shared_ptr<acad::AcadBlockReference> profileBlock, planBlock;
    try {
        // The profile block comes first, then the plan block, then the records. The profile's
        // record takes the plan block, which may be null, so both must exist before it is written.
        profileBlock = profile.CreateProfileBlock(doc, r.name, r.network, r.networkType, r.insPoint, prepared.parts,
                                                  prepared.settings, r.datumAuto, r.customDatum);
        planBlock = profile.CreatePlanAnnotationBlockForProfile(doc, r.name, r.network, prepared.parts,
                                                                prepared.settings, r.showNameOnPlan,
                                                                r.showStationsOnPlan);
        profile.BuildProfileBlockXData(doc, r.name, r.network, r.networkType, r.styleName, r.pipes, r.insPoint,
                                       r.groundFromSurface, r.surfaceName, r.datumAuto, r.customDatum,
                                       r.showNameOnPlan, r.showStationsOnPlan, *profileBlock, planBlock);
        // The plan block's own record is written only when one was made.
        if (planBlock) profile.BuildProfilePlanAnnoBlockXData(r.name, r.network, *profileBlock, *planBlock);
    } catch (...) {
        TakeBack(general, events, doc, profileBlock, planBlock);
        throw;
    }
    // The result is the text form of the new profile reference's identifier.
    return IdText(*profileBlock);
}

std::string Profile::DrawProfile(acad::AcadDocument& AcadActiveDocument, const std::string& ProfileName,
                                 const std::string& ProfileNetworkName, const std::string& ProfileNetworkType,
                                 const std::string& ProfileStyleName, const std::vector<std::string>& ArProfilePipes,
                                 const Variant& InsPoint, const bool& DrawGroundFromSurface,
                                 const std::string& GroundSurfaceName, const bool& DatumAuto,
                                 const double& CustomDatumValue, const bool& ShowNameOnPlan,
                                 const bool& ShowStationsOnPlan) {
    const ProfileRequest request{ProfileName,       ProfileNetworkName, ProfileNetworkType, ProfileStyleName,
                                 ArProfilePipes,    InsPoint,           DrawGroundFromSurface, GroundSurfaceName,
                                 DatumAuto,         CustomDatumValue,   ShowNameOnPlan,     ShowStationsOnPlan};
    // Preparation runs before layers are unlocked, so a refused request leaves the layer states as
    // they were.
    const PreparedProfile prepared = PrepareProfile(*this, *general_, AcadActiveDocument, request);
    // A layer the user locked would refuse the drawing or the pipes' records midway.
    UnlockedLayersGuard unlocked(*general_, AcadActiveDocument);
    std::string id = DrawPreparedProfile(*this, *general_, *events_, AcadActiveDocument, prepared);
    // Restored explicitly after a successful draw, before the identifier goes back.
    unlocked.Restore();
    return id;
}

std::shared_ptr<acad::AcadBlockReference> Profile::CreateProfileBlock(
    acad::AcadDocument& AcadActiveDocument, const std::string& ProfileName, const std::string& ProfileNetworkName,
    const std::string& ProfileNetworkType, const Variant& ProfileInsPoint, const Variant& ArProfilePartsDataArrays,
    const Variant& ArProfileStyleSettings, const bool& DatumAuto, const double& CustomDatumValue) {
    const Variant& settings = ArProfileStyleSettings;
    const std::string units = general_->GetModelUnits(AcadActiveDocument);
    const acad::Point3 insertion = PointOf(ProfileInsPoint);
    // The custom datum is checked only when it is used; an automatic datum comes from each part's
    // sumps.
    if (!DatumAuto) RequireFinite("the custom datum", CustomDatumValue);
    // Both guards keep the user's active layer and text style; they are restored explicitly before
    // the insertion.
    ActiveLayerGuard activeLayer(AcadActiveDocument);
    ActiveTextStyleGuard activeStyle(AcadActiveDocument);

    // The definition carries the joined profile block name that RequireBlockName checked.
    auto block = general_->InitializeBlockDefinition(AcadActiveDocument, ProfileBlockName(ProfileNetworkName, ProfileName));
    CreateProfileLayers(AcadActiveDocument);
    // Measured once: every part reserves the same width for its band labels.
    const double bandLabels = GetBandLabelsPartLength(AcadActiveDocument, settings);
    const double v = vb::Val(StyleSettingsItem(settings, kProfileSettings, kExaggeration));
    const ProfileTextSettings text = StyleTextSettings(settings);
    // h is the labels text height; it sets the margins that partStart subtracts below.
    const double h = vb::Val(text.labelsHeight);
    AcadActiveDocument.SetActiveTextStyle(ProfileTextStyle(AcadActiveDocument, text.style));
    const std::string horizontalGrid = StyleSettingsEntry(settings, kHorizontalGrid);
    const std::string verticalGrid = StyleSettingsEntry(settings, kVerticalGrid);
    const std::string stations = StyleSettingsEntry(settings, style_settings::kStationsBand);
    const std::string textSettings = StyleSettingsEntry(settings, kTextSettingsEntry);

    // ref is the part's origin inside the block: x moves right part by part, while y stays 0.
    std::vector<double> ref{0, 0, 0};
    double partStart = 0;
    const com::SafeArray& records = ArProfilePartsDataArrays.Array();
    // The part count is taken as a 16-bit count; k and n also go to DrawProfileTable.
    const int16_t n = vb::Count16(records.Size());
    for (int16_t k = 0; k < n; ++k) {
        const std::vector<std::string> part = records.Get(records.LBound() + k).Array().ToStrings();
        auto entry = [&](int32_t e) -> const std::string& { return PartsEntry(part, e); };
        namespace pe = parts_entry;
        // With an automatic datum each part gets its own from its own sumps, so parts may sit on
        // different datums.
        const double datum = GetDatumElevation(DatumAuto, CustomDatumValue, entry(pe::kNodeSumps), units);
        const std::vector<double> frame = DrawPlotAreaFrame(*block, ref, part, settings, datum, v);
        // length includes a margin of ten label heights on each side; height is already
        // exaggerated.
        const double length = frame.at(0), height = frame.at(1);
        DrawProfileGrid(AcadActiveDocument, *block, ref, horizontalGrid, verticalGrid, stations, textSettings, length,
                        height, v, datum, partStart);
        DrawNodeLabels(AcadActiveDocument, *block, ref, entry(pe::kLengths), entry(pe::kNodeLabels), height, settings);
        DrawGroundLine(*block, ref, entry(pe::kGroundLine), datum, v);
        DrawPipes(AcadActiveDocument, *block, ref, entry(pe::kLengths), entry(pe::kInverts), entry(pe::kSections),
                  datum, v, units, ProfileNetworkType);
        // Manholes are drawn only for a network type of exactly "Gravity".
        if (ProfileNetworkType == "Gravity")
            DrawManholes(AcadActiveDocument, *block, ref, entry(pe::kLengths), entry(pe::kNodeGrounds),
                         entry(pe::kNodeSumps), datum, v, units);
        DrawConnectedAndCrossing(AcadActiveDocument, *block, ref, entry(pe::kConnectedPipes), entry(pe::kCrossings),
                                 settings, datum, v, units);
        DrawProfileTable(AcadActiveDocument, *block, ref, part, settings, bandLabels, datum, length, ProfileName, k,
                         n);
        // Example: h = 2.5, pipes totalling 100 and band labels 30 wide give length 150. The next
        // origin then lies 150 + 30 + 60 = 240 further right, and partStart grows by 150 - 50 =
        // 100, the pipes' length.
        ref[0] += length + bandLabels + kPartGap;
        // The plot area's margins are no stations: the next part begins where this one ends.
        partStart += length - kFrameMarginHeights * h;
    }

    activeStyle.Restore();
    activeLayer.Restore();
    // Inserted at scale 1 and turned by the coordinate system's correction angle; the new
    // reference is returned.
    const double angle = general_->GetCorrectionAngleForCS(AcadActiveDocument);
    return AcadActiveDocument.ModelSpace()->InsertBlock(insertion, block->Name(), 1, 1, 1, angle);
}

}  // namespace fluvanet
