/*
 * Finds where pipes of different defined networks cross in plan, turns each crossing into a
 * CrossPoint with levels, sizes and clearance, and drops the crossings an annotation already
 * names. Pipes are grouped by network, either from the drawing or from sets the caller passes.
 * SearchCrossings boxes each group, indexes the boxes in a BoxGrid, and tests each selected pipe
 * only against nearby pipes of other networks, keeping each pair once.
 * BuildCrossingPointsAfterImporting chains the search, the duplicate check, the layer checks, the
 * drawing, the visibility settings and the profile flags. An empty result is returned as one
 * default CrossPoint, which callers recognise by its empty Pipe1Label.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/element_records.h"
#include "core/general.h"
#include "core/layer_state.h"
#include "core/reference_lists.h"
#include "core/select_all.h"
#include "crossing/crossing.h"
#include "crossing/crossing_records.h"
#include "editing/pipe_node_records.h"
#include "platform/vb_convert.h"
#include "profile/profile.h"
#include "profile/profile_records.h"

namespace fluvanet {

using com::ErrorCode;
using com::Raise;
using com::SafeArray;
using com::Variant;

// The pipes of one row of the network definitions, in creation order.
struct CrossingPipeGroup {
    // Empty for a row without a network name; such a group never receives pipes.
    std::string network;
    std::vector<std::shared_ptr<acad::AcadEntity>> pipes;
};

namespace {

// Wider than the tolerance within which IntersectWith reports a touch, so the box test
// never drops a crossing the point tests would keep.
constexpr double kBoxSlack = 1e-6;

struct PlanBox {
    double minX, minY, maxX, maxY;
};

PlanBox BoxOf(const acad::AcadEntity& entity) {
    acad::Point3 low{}, high{};
    entity.GetBoundingBox(low, high);
    // Each side is widened by kBoxSlack, so even the box of a pipe lying along the x axis has some
    // height.
    return {low[0] - kBoxSlack, low[1] - kBoxSlack, high[0] + kBoxSlack, high[1] + kBoxSlack};
}

bool Overlap(const PlanBox& a, const PlanBox& b) {
    // Uses closed intervals, so boxes that only touch count as overlapping.
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// The boxes of one group in a uniform grid, so that a pipe is tested only against the pipes
// near it. The candidates are a superset of the boxes that overlap, in the group's order.
class BoxGrid {
public:
    explicit BoxGrid(const std::vector<PlanBox>& boxes) : boxes_(boxes) {
        double minX = std::numeric_limits<double>::infinity(), minY = minX;
        double maxX = -minX, maxY = -minX, sides = 0;
        std::size_t finite = 0;
        // The bounds and the sum of box sides come from finite boxes only; the others land in
        // everywhere_ below.
        for (const PlanBox& b : boxes) {
            if (!Finite(b)) continue;
            minX = std::min(minX, b.minX), minY = std::min(minY, b.minY);
            maxX = std::max(maxX, b.maxX), maxY = std::max(maxY, b.maxY);
            sides += std::max(b.maxX - b.minX, b.maxY - b.minY);
            ++finite;
        }
        // With no finite box, cell_ stays 0 and Candidates then returns every index.
        if (finite == 0) return;
        // About one cell per box, and no smaller than a box on average.
        originX_ = minX, originY_ = minY;
        // Example: 100 boxes spread over 1000 by 500, with an average largest side of 8, give
        // max(1000 / 10, 8) = 100 as the cell side. The 1e-9 floor keeps cell_ above zero.
        cell_ = std::max({std::max(maxX - minX, maxY - minY) / std::sqrt(static_cast<double>(finite)),
                          sides / static_cast<double>(finite), 1e-9});
        for (std::size_t j = 0; j < boxes.size(); ++j) {
            Range r;
            // A box spanning more than kMaxCellsPerBox cells, or one the grid cannot place, goes
            // into everywhere_ and is offered to every query instead of filling many cells.
            if (!Cells(boxes[j], r) || r.Count() > kMaxCellsPerBox) {
                everywhere_.push_back(j);
                continue;
            }
            for (int64_t x = r.x0; x <= r.x1; ++x)
                for (int64_t y = r.y0; y <= r.y1; ++y) cells_[Key(x, y)].push_back(j);
        }
    }

    void Candidates(const PlanBox& box, std::vector<std::size_t>& out) const {
        out.clear();
        Range r;
        // Falls back to every index when the grid is empty, when the box cannot be placed, or when
        // the box spans more cells than the group has boxes, since reading that many cells would
        // cost more than the full list.
        if (cell_ == 0 || !Cells(box, r) || r.Count() > static_cast<double>(boxes_.size())) {
            for (std::size_t j = 0; j < boxes_.size(); ++j) out.push_back(j);
            return;
        }
        for (int64_t x = r.x0; x <= r.x1; ++x)
            for (int64_t y = r.y0; y <= r.y1; ++y)
                if (auto it = cells_.find(Key(x, y)); it != cells_.end())
                    out.insert(out.end(), it->second.begin(), it->second.end());
        out.insert(out.end(), everywhere_.begin(), everywhere_.end());
        // A box lying in several cells is found several times; sorting and removing repeats gives
        // each index once, in the group's order.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    static constexpr double kMaxCellsPerBox = 64;
    // Cell indexes stay below 2^30 in size, so the cast to int64_t is defined and each index fits
    // the 32 bits Key gives it.
    static constexpr double kMaxIndex = 1 << 30;
    struct Range {
        int64_t x0, y0, x1, y1;
        // Counted in double so a wide range cannot overflow.
        double Count() const { return (static_cast<double>(x1 - x0) + 1) * (static_cast<double>(y1 - y0) + 1); }
    };
    static bool Finite(const PlanBox& b) {
        return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY);
    }
    // The cells a box touches; false for one the grid cannot hold.
    bool Cells(const PlanBox& b, Range& r) const {
        if (!Finite(b)) return false;
        const double x0 = std::floor((b.minX - originX_) / cell_), x1 = std::floor((b.maxX - originX_) / cell_);
        const double y0 = std::floor((b.minY - originY_) / cell_), y1 = std::floor((b.maxY - originY_) / cell_);
        // The negated test also rejects NaN, which fails every comparison.
        for (double v : {x0, x1, y0, y1})
            if (!(std::abs(v) < kMaxIndex)) return false;
        r = {static_cast<int64_t>(x0), static_cast<int64_t>(y0), static_cast<int64_t>(x1), static_cast<int64_t>(y1)};
        return true;
    }
    static uint64_t Key(int64_t x, int64_t y) {
        // x fills the high 32 bits and y the low 32, so distinct index pairs within range give
        // distinct keys; a negative y keeps only its low 32 bits.
        return (static_cast<uint64_t>(x) << 32) ^ (static_cast<uint64_t>(y) & 0xffffffffULL);
    }

    // A reference to the caller's vector: the grid must not outlive it, and the vector must not be
    // resized while the grid is in use.
    const std::vector<PlanBox>& boxes_;
    double originX_ = 0, originY_ = 0, cell_ = 0;
    // Each cell lists box indexes in ascending order, as the constructor pushes them by j.
    std::unordered_map<uint64_t, std::vector<std::size_t>> cells_;
    std::vector<std::size_t> everywhere_;  // too large for the grid, or not finite
};

// Column 0 of every row: the network names, "" for the one row of a drawing without networks.
std::vector<std::string> RowNames(const SafeArray& definitions) {
    if (definitions.Dims() != 2) Raise(ErrorCode::SubscriptOutOfRange, "the network definitions are a table");
    // The row count assumes the first index starts at 0.
    const int32_t rows = definitions.UBound(1) + 1;
    std::vector<std::string> names;
    for (int32_t i = 0; i < rows; ++i) names.push_back(vb::CStr(definitions.Get(i, 0)));
    return names;
}

// No network is named "".
std::vector<std::string> DefinedNetworks(const std::vector<std::string>& rowNames) {
    std::vector<std::string> names;
    for (const std::string& name : rowNames)
        if (!name.empty()) names.push_back(name);
    return names;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

ElementRecord PipeRecord(const std::shared_ptr<acad::AcadEntity>& pipe) {
    ElementRecord record = ElementRecord::Read(pipe);
    RequireElementType(record, {element_type::kGravityPipe, element_type::kPressurePipe}, "a pipe");
    return record;
}

// A selection by (1000, "GravityPipe") lets through any record holding that text; only
// entry 2 makes a pipe.
bool IsPipe(General& general, acad::AcadEntity& entity) {
    // Decides by the record's element type through General, not by the selection filter.
    return element_type::IsPipe(general.GetElementType(entity));
}

// The drawing's pipes by the network of their combined label, one group per row, in row
// order. A pipe of a network without a row belongs to no group.
std::vector<CrossingPipeGroup> GroupPipes(General& general, acad::AcadDocument& doc,
                                          const std::vector<std::string>& rowNames) {
    std::vector<CrossingPipeGroup> groups;
    // Makes one group per row, in row order, including rows named "", which the check below never
    // fills.
    for (const std::string& name : rowNames) groups.push_back({name, {}});
    auto all = general.InitializeSelectionSet(doc, std::string(kAllPipesSet));
    // Selects lightweight polylines with the application's extended data holding either pipe type
    // text; IsPipe then confirms each one.
    SelectAll(*all, {1001, 0, -4, 1000, 1000, -4},
              {Variant(kAppName), Variant("LWPOLYLINE"), Variant("<OR"), Variant(element_type::kGravityPipe),
               Variant(element_type::kPressurePipe), Variant("OR>")});
    const int32_t count = all->Count();
    for (int32_t i = 0; i < count; ++i) {
        auto pipe = all->Item(i);
        if (!IsPipe(general, *pipe)) continue;
        std::string network = general.GetElementNetwork(*pipe);
        for (CrossingPipeGroup& group : groups) {
            // A pipe joins the first group of its network, so with a repeated row name the later
            // group stays empty; a pipe whose network has no row is left out.
            if (group.network.empty() || group.network != network) continue;
            group.pipes.push_back(pipe);
            break;
        }
    }
    return groups;
}

// One pipe pair by networks and labels, in the order given: two records are the same
// crossing when one's pair equals the other's either way round.
std::string PairKey(const std::string& net1, const std::string& label1, const std::string& net2,
                    const std::string& label2) {
    std::string key;
    // Each text is prefixed by its length, so ("ab","c") and ("a","bc") give "2:ab1:c" and
    // "1:a2:bc" rather than the same key.
    for (const std::string* text : {&net1, &label1, &net2, &label2}) key += std::to_string(text->size()) + ":" + *text;
    return key;
}

// An annotation names the pair by networks and label references, either way round.
bool AnnotationNames(const ElementRecord& a, const CrossPoint& r) {
    const std::string n1 = a.Text(crossing_entry::kPipe1Net), n2 = a.Text(crossing_entry::kPipe2Net);
    const std::string l1 = a.Text(crossing_entry::kPipe1Label), l2 = a.Text(crossing_entry::kPipe2Label);
    // The annotation stores the pipe labels as references, so the CrossPoint's labels are turned
    // into references before comparing.
    return (n1 == r.Pipe1Net && n2 == r.Pipe2Net && l1 == refs::Reference(r.Pipe1Label) &&
            l2 == refs::Reference(r.Pipe2Label)) ||
           (n2 == r.Pipe1Net && n1 == r.Pipe2Net && l2 == refs::Reference(r.Pipe1Label) &&
            l1 == refs::Reference(r.Pipe2Label));
}

double PipeLength(const std::shared_ptr<acad::AcadEntity>& pipe) { return acad::Cast<acad::AcadLWPolyline>(pipe)->Length(); }

}  // namespace

void Crossing::BuildCrossingPointsAfterImporting(acad::AcadDocument& AcadActiveDocument, acad::AcadSelectionSet& SetPipes,
                                                 [[maybe_unused]] const std::string& ModelUnits) {
    std::vector<std::string> rows = RowNames(general_->GetNetworkDefinitions(AcadActiveDocument).Array());
    // Fewer than two named networks cannot cross, and an empty set has nothing to search; both
    // cases return without drawing.
    if (DefinedNetworks(rows).size() < 2 || SetPipes.Count() == 0) return;
    std::vector<CrossPoint> found = GetCrossingPointsArrayForSetOfPipes(AcadActiveDocument, SetPipes);
    std::vector<CrossPoint> fresh = UnannotatedCrossPoints(AcadActiveDocument, found);
    // An empty first label marks the default entry UnannotatedCrossPoints returns when every
    // crossing found already has an annotation.
    if (fresh[0].Pipe1Label.empty()) return;
    // The profiles flagged last are met before the first annotation, with the annotations'
    // own layers: a refusal then leaves nothing drawn.
    LayersToWrite flagged(AcadActiveDocument);
    // The layers for flagging the profiles of both pipes of every point are gathered first and
    // required at once, before DrawAnnotations makes its own checks.
    for (const CrossPoint& c : fresh)
        for (const std::string* pipeId : {&c.Pipe1OID, &c.Pipe2OID})
            AddLayersToFlagProfilesOf(flagged, AcadActiveDocument, OpenCrossingPipe(AcadActiveDocument, *pipeId));
    flagged.Require();
    auto drawn = DrawAnnotations(AcadActiveDocument, fresh);
    // The new annotations are shown or hidden by the stored settings without being moved.
    ApplyCrossingSettings(AcadActiveDocument, *drawn, false);
    // Profiles are flagged only after the drawing succeeded.
    profile_->FlagProfilesOfCrossings(AcadActiveDocument, fresh);
}

std::vector<CrossPoint> Crossing::GetCrossingPointsArrayForSetOfPipes(acad::AcadDocument& AcadActiveDocument,
                                                                     acad::AcadSelectionSet& MyPipesSet) {
    // Grouped in memory: selection sets named like the networks would clash with each
    // other ("Main" and "MAIN") and with the search's own sets.
    std::vector<std::string> rows = RowNames(general_->GetNetworkDefinitions(AcadActiveDocument).Array());
    // Networks and groups come from the same row list, so each group's name is checked against the
    // same defined networks.
    return SearchCrossings(AcadActiveDocument, DefinedNetworks(rows), GroupPipes(*general_, AcadActiveDocument, rows),
                           MyPipesSet);
}

std::vector<std::shared_ptr<acad::AcadSelectionSet>> Crossing::GetNetworkSetsAll(acad::AcadDocument& AcadActiveDocument,
                                                                                 const Variant& ArNetworkDefinitions) {
    const std::vector<std::string> rows = RowNames(ArNetworkDefinitions.Array());
    vb::Count16(rows.size());  // the host's table, before any set is made
    std::vector<CrossingPipeGroup> groups = GroupPipes(*general_, AcadActiveDocument, rows);
    std::vector<std::shared_ptr<acad::AcadSelectionSet>> sets;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // Sets are named by row index rather than by network name, so every row gets a set, an
        // empty one when no pipe matched.
        auto set = general_->InitializeSelectionSet(AcadActiveDocument,
                                                    std::string(kNetworkSetPrefix) + std::to_string(i));
        if (!groups[i].pipes.empty()) set->AddItems(groups[i].pipes);
        sets.push_back(std::move(set));
    }
    return sets;
}

std::vector<CrossPoint> Crossing::GetCrossPointsFromNetSetsAndPipeSet(
    acad::AcadDocument& AcadActiveDocument, const std::vector<std::shared_ptr<acad::AcadSelectionSet>>& ArNetworkSets,
    acad::AcadSelectionSet& MyPipesSet) {
    std::vector<CrossingPipeGroup> groups;
    vb::Count16(ArNetworkSets.size());
    for (const auto& set : ArNetworkSets) {
        // A null set raises; an empty one is skipped.
        if (!set) Raise(ErrorCode::ObjectRequired, "a network set is Nothing");
        const int32_t count = set->Count();
        if (count == 0) continue;
        // The group's network is read from the first item. Non-pipes are dropped after that, but
        // the first item still names the group.
        CrossingPipeGroup group{general_->GetElementNetwork(*set->Item(0)), {}};
        for (int32_t i = 0; i < count; ++i)
            if (auto pipe = set->Item(i); IsPipe(*general_, *pipe)) group.pipes.push_back(pipe);
        groups.push_back(std::move(group));
    }
    // Networks come from the current definitions, so a set whose network is no longer defined
    // yields no crossings.
    std::vector<std::string> networks =
        DefinedNetworks(RowNames(general_->GetNetworkDefinitions(AcadActiveDocument).Array()));
    return SearchCrossings(AcadActiveDocument, networks, groups, MyPipesSet);
}

std::vector<CrossPoint> Crossing::SearchCrossings(acad::AcadDocument& AcadActiveDocument,
                                                  const std::vector<std::string>& networks,
                                                  const std::vector<CrossingPipeGroup>& groups,
                                                  acad::AcadSelectionSet& MyPipesSet) {
    const std::string units = general_->GetModelUnits(AcadActiveDocument);
    std::vector<std::vector<PlanBox>> boxes;
    // Each group's boxes are built at the index of its pipe, so boxes[g][j] is the box of
    // groups[g].pipes[j].
    for (const CrossingPipeGroup& group : groups) {
        boxes.emplace_back();
        for (const auto& pipe : group.pipes) boxes.back().push_back(BoxOf(*pipe));
    }
    // The grids hold references into boxes, so they are made only after boxes has all its groups;
    // growing boxes later would leave them dangling.
    std::vector<BoxGrid> grids;
    for (const std::vector<PlanBox>& groupBoxes : boxes) grids.emplace_back(groupBoxes);
    std::vector<std::size_t> near;
    std::unordered_set<std::string> pairs;  // of the crossings found, as found

    std::vector<CrossPoint> found;
    const int32_t count = MyPipesSet.Count();
    for (int32_t i = 0; i < count; ++i) {
        auto p = MyPipesSet.Item(i);
        ElementRecord pRecord = PipeRecord(p);
        // The network is taken from the pipe's combined label, and selected pipes of an undefined
        // network are skipped.
        std::string pNetwork = general_->EntityNetworkFromCombined(pRecord.Get(pipe_entry::kCombinedLabel));
        if (!Contains(networks, pNetwork)) continue;
        const PlanBox pBox = BoxOf(*p);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const CrossingPipeGroup& group = groups[g];
            // Only pipes of another defined network are tested, so crossings within one network
            // are never reported.
            if (group.network == pNetwork || !Contains(networks, group.network)) continue;
            grids[g].Candidates(pBox, near);
            for (std::size_t j : near) {
                // The grid returns a superset of the overlapping boxes, so the exact box test runs
                // again here.
                if (!Overlap(pBox, boxes[g][j])) continue;
                const auto& q = group.pipes[j];
                // Only the first point the platform reports counts, however many there are.
                std::vector<double> points = p->IntersectWith(q, 0).Array().ToDoubles();
                // Fewer than three numbers means the platform found no point.
                if (points.size() < 3) continue;
                const double x = points[0], y = points[1];
                Variant point(SafeArray::FromDoubles({x, y, points[2]}));
                // The point must lie on both entities, as CheckIntersectionPoint decides.
                if (!CheckIntersectionPoint(point, Variant(p), Variant(q))) continue;
                ElementRecord qRecord = PipeRecord(q);
                // A pipe of no length, its nodes moved onto one place, has no place along it to
                // take a level from: it crosses nothing.
                if (PipeLength(p) == 0 || PipeLength(q) == 0) continue;
                // Station over length gives the fraction along the pipe; a station of 25 on a pipe
                // of 100 gives 0.25 for interpolating the invert.
                double ratio1 = vb::Divide(general_->GetStation(Variant(p), x, y), PipeLength(p));
                double ratio2 = vb::Divide(general_->GetStation(Variant(q), x, y), PipeLength(q));
                CrossPoint crossing =
                    GetSingleCrossPointData(pRecord.ValuesVariant(), qRecord.ValuesVariant(), ratio1, ratio2, units);
                // A pair already found in either order is skipped. When both pipes are in the
                // selection, the crossing is therefore kept once, with the selected pipe met first
                // as pipe 1.
                if (pairs.contains(PairKey(crossing.Pipe2Net, crossing.Pipe2Label, crossing.Pipe1Net,
                                           crossing.Pipe1Label)) ||
                    !pairs.insert(PairKey(crossing.Pipe1Net, crossing.Pipe1Label, crossing.Pipe2Net,
                                          crossing.Pipe2Label))
                         .second)
                    continue;
                // Place and ids are set only for kept crossings.
                crossing.Easting = x;
                crossing.Northing = y;
                crossing.Pipe1OID = IdText(*p);
                crossing.Pipe2OID = IdText(*q);
                found.push_back(std::move(crossing));
            }
        }
    }
    // An empty search still returns one default entry for callers that read the first item.
    if (found.empty()) found.emplace_back();
    return found;
}

bool Crossing::CheckIntersectionPoint(const Variant& IntPoint, const Variant& FirstEntity,
                                      const Variant& SecondEntity) {
    for (const Variant* entity : {&FirstEntity, &SecondEntity}) {
        // "AcDbLine" entities go through the line check and all other objects through the polyline
        // check; both entities must pass.
        bool on = entity->ObjectAs<acad::AcadObject>()->ObjectName() == "AcDbLine"
                      ? general_->CheckPointOnLine(IntPoint, *entity)
                      : general_->CheckPointOnPolyline(IntPoint, *entity);
        if (!on) return false;
    }
    return true;
}

CrossPoint Crossing::GetSingleCrossPointData(const Variant& xData1, const Variant& xData2,
                                             const double& IntDistanceRatio1, const double& IntDistanceRatio2,
                                             const std::string& ModelUnits) {
    const SafeArray& values1 = xData1.Array();
    const SafeArray& values2 = xData2.Array();
    CrossPoint c;
    // The network and label of each pipe come from its combined label entry.
    c.Pipe1Net = general_->EntityNetworkFromCombined(values1.Get(pipe_entry::kCombinedLabel));
    c.Pipe1Label = general_->EntityLabelFromCombined(values1.Get(pipe_entry::kCombinedLabel));
    c.Pipe2Net = general_->EntityNetworkFromCombined(values2.Get(pipe_entry::kCombinedLabel));
    c.Pipe2Label = general_->EntityLabelFromCombined(values2.Get(pipe_entry::kCombinedLabel));
    auto rise = [&](const SafeArray& values) {
        // The rise is converted into level units from the model units and the section shape.
        return RiseInLevelUnits(ModelUnits, vb::CStr(values.Get(pipe_entry::kSectionShape)),
                                RecordNumber(values.Get(pipe_entry::kRise)));
    };
    auto invert = [](const SafeArray& values, double ratio) {
        // The invert is interpolated between the start and end inverts at the ratio along the
        // pipe.
        return InvertAt(RecordNumber(values.Get(pipe_entry::kStartInvert)),
                        RecordNumber(values.Get(pipe_entry::kEndInvert)), ratio);
    };
    c.Pipe1Rise = rise(values1);
    c.Pipe2Rise = rise(values2);
    c.Pipe1Invert = invert(values1, IntDistanceRatio1);
    c.Pipe2Invert = invert(values2, IntDistanceRatio2);
    // The clearance is computed from both inverts and both rises.
    c.Clearance = CrossingClearance(c.Pipe1Invert, c.Pipe2Invert, c.Pipe1Rise, c.Pipe2Rise);
    // The size text is built from the whole record, not from single entries.
    c.Pipe1SizeString = general_->BuildSectionSizeString(xData1);
    c.Pipe2SizeString = general_->BuildSectionSizeString(xData2);
    return c;
}

std::vector<CrossPoint> Crossing::CheckCrossingPointsDuplication(acad::AcadDocument& AcadActiveDocument,
                                                                std::vector<CrossPoint>& ArUncheckedCrossPoints) {
    vb::Count16(ArUncheckedCrossPoints.size());  // the host's list
    return UnannotatedCrossPoints(AcadActiveDocument, ArUncheckedCrossPoints);
}

std::vector<CrossPoint> Crossing::UnannotatedCrossPoints(acad::AcadDocument& AcadActiveDocument,
                                                        std::vector<CrossPoint>& ArUncheckedCrossPoints) {
    // Every existing annotation is compared, whatever its networks.
    auto existing = GetExistingCrossingPointsSet(AcadActiveDocument, "");
    const int32_t count = existing->Count();
    for (int32_t i = 0; i < count; ++i) {
        ElementRecord annotation = ElementRecord::Read(existing->Item(i));
        // A selected block without a crossing annotation record raises instead of being skipped.
        RequireElementType(annotation, {element_type::kCrossingPointAnnotation}, "a crossing annotation");
        // Sets Duplicated on the caller's own entries, so the passed vector changes too.
        for (CrossPoint& r : ArUncheckedCrossPoints)
            if (AnnotationNames(annotation, r)) r.Duplicated = true;
    }
    std::vector<CrossPoint> fresh;
    for (const CrossPoint& r : ArUncheckedCrossPoints)
        if (!r.Duplicated) fresh.push_back(r);
    // As in SearchCrossings, an empty result still yields one default entry.
    if (fresh.empty()) fresh.emplace_back();
    return fresh;
}

}  // namespace fluvanet
